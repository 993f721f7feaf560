#include "ui/CanvasAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include "ui/CanvasView.h"

namespace mq {
namespace {

QString kPlace() { return QCoreApplication::translate("CanvasAccessible", "放置元素"); }
QString kEdit() { return QCoreApplication::translate("CanvasAccessible", "编辑元素"); }
QString kDelete() { return QCoreApplication::translate("CanvasAccessible", "删除元素"); }
QString kNext() { return QCoreApplication::translate("CanvasAccessible", "下一个元素"); }
QString kPrevious() { return QCoreApplication::translate("CanvasAccessible", "上一个元素"); }

class CanvasAccessible final : public QAccessibleWidget {
 public:
  explicit CanvasAccessible(CanvasView* v)
      : QAccessibleWidget(v, QAccessible::Canvas, QCoreApplication::translate("CanvasAccessible", "标签编辑区")) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Description) return view()->selectionDescription();
    return QAccessibleWidget::text(t);
  }

  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (view()->canvas().tool() != kToolNone) names << kPlace();
    if (view()->canvas().selectedElement()) names << kEdit() << kDelete();
    if (!view()->canvas().doc().displayList.empty()) names << kNext() << kPrevious();
    return names;
  }

  void doAction(const QString& name) override {
    // An action may open a modal dialog: it runs once the tool's request has been answered.
    QPointer<CanvasView> v = view();
    auto later = [v](auto f) {
      QTimer::singleShot(0, v, [v, f] {
        if (v) f(*v);
      });
    };
    if (name == kPlace())
      later([](CanvasView& c) { c.placeFromKeyboard(); });
    else if (name == kEdit())
      later([](CanvasView& c) { c.canvas().editSelected(); });
    else if (name == kDelete())
      later([](CanvasView& c) { c.canvas().deleteKey(); });
    else if (name == kNext())
      later([](CanvasView& c) { c.canvas().selectNext(1); });
    else if (name == kPrevious())
      later([](CanvasView& c) { c.canvas().selectNext(-1); });
    else QAccessibleWidget::doAction(name);
  }

  QStringList keyBindingsForAction(const QString& name) const override {
    if (name == kPlace() || name == kEdit()) return {QStringLiteral("Return")};
    if (name == kDelete()) return {QStringLiteral("Delete")};
    if (name == kNext()) return {QStringLiteral("Tab")};
    if (name == kPrevious()) return {QStringLiteral("Shift+Tab")};
    return QAccessibleWidget::keyBindingsForAction(name);
  }

 private:
  CanvasView* view() const { return static_cast<CanvasView*>(widget()); }
};

QAccessibleInterface* canvasFactory(const QString& className, QObject* object) {
  if (className != QLatin1String("mq::CanvasView")) return nullptr;
  auto* v = qobject_cast<CanvasView*>(object);
  return v ? new CanvasAccessible(v) : nullptr;
}

}  // namespace

void installCanvasAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(canvasFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace mq
