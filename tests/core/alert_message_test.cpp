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

// A presenter that keeps what it was given.
class KeptAlerts : public AlertPresenter {
  public:
    void showAlert(const char* text, vlWindow*) override { kept.emplace_back(text); }
    std::vector<std::string> kept;
};

// The registered presenter shows the notices; a test's handler sees them ahead of it, and once
// removed the presenter shows them again; with neither they go to standard error.
TEST(AlertMessageTest, ThePresenterShowsNoticesUnlessATestHandlerIsSet) {
    KeptAlerts presenter;
    setAlertPresenter(&presenter);
    alertMessage("one");
    shown.clear();
    setAlertMessageHandler(&nestingHandler);
    alertMessage("two");
    setAlertMessageHandler(nullptr);
    alertMessage(nullptr);
    setAlertPresenter(nullptr);
    testing::internal::CaptureStderr();
    alertMessage("three");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "three\n");
    EXPECT_EQ(presenter.kept, (std::vector<std::string>{"one", ""}));
    EXPECT_EQ(shown, std::vector<std::string>{"two"});
}

}  // namespace alert_message_test
