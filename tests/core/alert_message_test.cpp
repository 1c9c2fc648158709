#include "core/alert_message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace alert_message_test {

std::vector<std::string> shown;

void nestingHandler(const char* text, vlWindow* /*owner*/) {
    shown.push_back(text);
    alertMessage("nested");  // another alert is open: shows nothing
}

TEST(AlertMessageTest, WithoutToolkitGoesToStandardError) {
    testing::internal::CaptureStderr();
    alertMessage("\rError loading scene data in file:\r  a.vlp");
    alertMessage("plain");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "\nError loading scene data in file:\n  a.vlp\nplain\n");
}

TEST(AlertMessageTest, HandlerShowsOneAlertAtATime) {
    shown.clear();
    setAlertMessageHandler(&nestingHandler);
    alertMessage("first");
    alertMessage("second");
    setAlertMessageHandler(nullptr);
    EXPECT_EQ(shown, (std::vector<std::string>{"first", "second"}));
}

}  // namespace alert_message_test
