#include "tests/support/ui/WidgetTestMain.h"

int main(int argc, char** argv) { return mq::test::runWidgetTests(argc, argv, 120); }
