#include "ui/dialogs/Accessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAbstractSpinBox>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>

namespace mq {
namespace {

class NamedComboBox : public QAccessibleWidget {
 public:
  explicit NamedComboBox(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

  QString text(QAccessible::Text t) const override {
    switch (t) {
      case QAccessible::Name: return box()->accessibleName();
      case QAccessible::Value: return box()->isEditable() && box()->lineEdit() ? box()->lineEdit()->text() : box()->currentText();
      default: return QAccessibleWidget::text(t);
    }
  }
  // The list of entries, and the text field of an editable list, as children.
  int childCount() const override { return box()->isEditable() && box()->lineEdit() ? 2 : 1; }
  QAccessibleInterface* child(int index) const override {
    if (index == 0) return QAccessible::queryAccessibleInterface(box()->view());
    if (index == 1 && box()->isEditable() && box()->lineEdit()) return QAccessible::queryAccessibleInterface(box()->lineEdit());
    return nullptr;
  }
  int indexOfChild(const QAccessibleInterface* c) const override {
    if (!c) return -1;
    if (c->object() == box()->view()) return 0;
    if (box()->lineEdit() && c->object() == box()->lineEdit()) return 1;
    return -1;
  }
  QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
  void doAction(const QString& action) override {
    if (action == showMenuAction() || action == pressAction()) box()->showPopup();
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QComboBox* box() const { return static_cast<QComboBox*>(object()); }
};

QAccessibleInterface* namedComboBoxes(const QString& className, QObject* object) {
  if (className != QLatin1String("QComboBox")) return nullptr;
  auto* box = qobject_cast<QComboBox*>(object);
  if (!box || box->accessibleName().isEmpty()) return nullptr;
  return new NamedComboBox(box);
}

// The text field inside an editable list or a number field has no caption of its own: it takes
// the name of the control it belongs to, so a tool that lands in it still says which field it is.
class InnerEditNames final : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Polish || e->type() == QEvent::Show) nameInnerEdit(o);
    return false;
  }
};

}  // namespace

void nameInnerEdit(QObject* o) {
  auto* edit = qobject_cast<QLineEdit*>(o);
  if (!edit || !edit->accessibleName().isEmpty()) return;
  auto* owner = qobject_cast<QWidget*>(edit->parent());
  if (!owner || !(qobject_cast<QComboBox*>(owner) || qobject_cast<QAbstractSpinBox*>(owner))) return;
  if (!owner->accessibleName().isEmpty()) edit->setAccessibleName(owner->accessibleName());
}

void installAccessibleNames() {
  static const bool installed = [] {
    QAccessible::installFactory(namedComboBoxes);
    return true;
  }();
  (void)installed;
  static QObject* names = nullptr;
  if (!names && qApp) {
    names = new InnerEditNames(qApp);
    qApp->installEventFilter(names);
  }
}

}  // namespace mq
