#ifndef MWU_WINDOW_QT_RESULT_BOX_H
#define MWU_WINDOW_QT_RESULT_BOX_H

#include <QLineEdit>

// A one-line box for a result. A result is shown from its start, so that its
// sign and leading digits are always on screen. When the text is wider than
// the box, the side where it goes on is marked with an ellipsis, and the
// whole text is the box's tooltip and accessible description, above the
// box's note if it has one. The box still takes typing and scrolls with its
// cursor like any line edit.
class ResultBox : public QLineEdit {
  Q_OBJECT

 public:
  explicit ResultBox(QWidget* parent = nullptr);

  // Shows `text` from its first character.
  void showResult(const QString& text);
  // What the box's tooltip and accessible description say of its result
  // beyond the result itself (empty: nothing).
  void setNote(const QString& note);
  // Whether the text is wider than the box.
  [[nodiscard]] bool overflows() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  [[nodiscard]] QRect textArea() const;
  void describe();

  QString note_;
};

#endif  // MWU_WINDOW_QT_RESULT_BOX_H
