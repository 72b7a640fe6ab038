// The Qt window's view of one COMPUTE, for the browser test to compare the
// page with: `window_dump A-FILE B-FILE` types the two files' texts into the
// sample boxes, clicks COMPUTE, and prints as JSON what every result box
// holds and says (its tooltip), every list's rows with what a screen reader
// adds to each, and where every control stands.

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <cstdio>

#include "tests/window/find_control.h"
#include "window/form_description.h"
#include "window/qt/form1.h"
#include "window/qt/sample_box.h"

namespace {

QString Read(const char* path) {
  QFile file(QString::fromLocal8Bit(path));
  if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read %s", path);
  return QString::fromUtf8(file.readAll());
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 3) qFatal("usage: window_dump A-FILE B-FILE");
  Form1 form;
  form.show();
  FindControl<SampleBox>(&form, "Text1")->setText(Read(argv[1]));
  FindControl<SampleBox>(&form, "Text2")->setText(Read(argv[2]));
  QTest::mouseClick(FindControl(&form, "Command1"), Qt::LeftButton);
  QJsonObject controls;
  QJsonObject lists;
  QJsonObject places;
  for (const mwu::form::Control& c : mwu::form::kControls) {
    const QString name = QString::fromLatin1(c.name);
    QWidget* w = FindControl(&form, name);
    const QRect r = w->geometry();
    places[name] = QJsonArray{r.x(), r.y(), r.width(), r.height()};
    if (c.kind == mwu::form::Kind::ResultBox || c.kind == mwu::form::Kind::VerdictBox) {
      QString text;
      if (auto* line = qobject_cast<QLineEdit*>(w))
        text = line->text();
      else
        text = qobject_cast<QPlainTextEdit*>(w)->toPlainText();
      controls[name] = QJsonObject{{"text", text}, {"tip", w->toolTip()}};
    } else if (c.kind == mwu::form::Kind::List) {
      const QAbstractItemModel* model = qobject_cast<QTableView*>(w)->model();
      QJsonArray rows;
      QJsonArray notes;
      for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        rows.append(index.data().toString());
        notes.append(index.data(Qt::AccessibleDescriptionRole).toString());
      }
      lists[name] = QJsonObject{{"rows", rows}, {"notes", notes}, {"tip", w->toolTip()}};
    }
  }
  const QByteArray json =
      QJsonDocument(QJsonObject{{"controls", controls}, {"lists", lists}, {"places", places}})
          .toJson();
  std::fwrite(json.constData(), 1, static_cast<std::size_t>(json.size()), stdout);
  return 0;
}
