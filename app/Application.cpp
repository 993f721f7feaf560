#include "app/Application.h"

#include "platform/Gbk.h"
#include "platform/Ui.h"

namespace mq {

Application::Application(Ui& ui, ComConfig config) : ui_(ui), renderer_(ui), doc_(renderer_, std::move(config)) {}

bool Application::initInstance(const std::vector<std::string>& args, std::string* error) {
  if (!barvel_.bind(barvelName_))
    ui_.error(gbk("不能加载条码库 ") + utf8ToGbkLossy(barvelName_) + gbk("，条码将无法绘制。原因：") +
                       utf8ToGbkLossy(barvel_.error()),
                   gbk("提示"));
  renderer_.setBarvel(&barvel_);
  if (args.empty()) {
    doc_.newDocument();
    return true;
  }
  return doc_.openFile(args.front(), error);
}

}  // namespace mq
