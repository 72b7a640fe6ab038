#ifndef MWU_WINDOW_FORM1_H
#define MWU_WINDOW_FORM1_H

#include <QWidget>

class QLabel;
class QListView;
class QPlainTextEdit;
class QPushButton;
class EntryDelegate;
class EntryListModel;
class ResultBox;
class SampleBox;

// The calculator's one window: two sample boxes, COMPUTE and EXIT, and the
// lists and boxes that show the test's results. Controls sit at fixed places
// and keep them when the window is resized.
class Form1 : public QWidget {
  Q_OBJECT

 public:
  explicit Form1(QWidget *parent = nullptr);

 protected:
  void paintEvent(QPaintEvent *event) override;

 private slots:
  void computeClicked();
  void exitClicked();

 private:
  void createControls();
  void setTabOrderChain();
  void load();

  QLabel *label1_, *label2_, *label3_, *label4_, *label5_, *label6_, *label7_, *label8_, *label9_,
      *label10_, *label11_;
  SampleBox *text1_, *text2_;
  ResultBox *text3_, *text4_, *text5_, *text6_, *text7_, *text8_, *text9_;
  QPlainTextEdit *text10_;
  QListView *list1_, *list2_, *list3_;
  EntryListModel *combinedModel_, *ranksAModel_, *ranksBModel_;
  EntryDelegate *combinedRows_, *ranksARows_, *ranksBRows_;
  QPushButton *command1_, *command2_;
};

#endif  // MWU_WINDOW_FORM1_H
