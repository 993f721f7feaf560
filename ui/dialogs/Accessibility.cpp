#include "ui/dialogs/Accessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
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

}  // namespace

void installAccessibleNames() {
  static const bool installed = [] {
    QAccessible::installFactory(namedComboBoxes);
    return true;
  }();
  (void)installed;
}

}  // namespace mq
