#ifndef MWU_WINDOW_QT_RESULT_BOX_H
#define MWU_WINDOW_QT_RESULT_BOX_H

#include <QLineEdit>

#include "window/presentation.h"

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

  // Shows the text from its first character, and the note in the tooltip
  // and accessible description.
  void showResult(const mwu::form::ControlShow& shown);
  // Whether the text is wider than the box.
  [[nodiscard]] bool overflows() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  [[nodiscard]] QRect textArea() const;
  void describe();

  std::string note_;
};

#endif  // MWU_WINDOW_QT_RESULT_BOX_H
