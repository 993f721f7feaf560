#include "render/Application.h"

namespace mq {

Application::Application(Ui& ui, ComConfig config) : ui_(ui), renderer_(ui), doc_(renderer_, std::move(config)) {}

bool Application::initInstance(const std::vector<std::string>& args, std::string* error) {
  barvel_.bind();
  if (args.empty()) {
    doc_.newDocument();
    return true;
  }
  return doc_.openFile(args.front(), error);
}

}  // namespace mq
