/*
 * Collects a title and a text, sends them as one bug report and tells the user how it went.
 * onInputChanged keeps the send button usable while both inputs are filled; send tests the same
 * condition and starts reportBug, which waits for the roster API's answer behind a waiting popup.
 * Success closes the form by way of a message popup, while a failure leaves it open. Create and
 * OnDestroy share instanceObject, the record of the open form.
 */
#include "settings/ReportBugPopup.h"

#include "account/AuthenticationManager.h"
#include "account/FormFields.h"
#include "account/SinglePopup.h"
#include "app/MessagePopup.h"
#include "app/Utils.h"
#include "app/WaitingPopup.h"
#include "data/Messages.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "roster_api/RosterManager.h"

#include <utility>

namespace tromo {

using namespace platform;

Ref<GameObject> ReportBugPopup::instanceObject;

namespace {

constexpr std::string_view kSent = "Message has been sent.";
constexpr std::string_view kNotSent = "Please login to your account\nand check your connection to submit.";

// The name of the system the app runs on, as the report's "DeviceInfo".
constexpr std::string_view platformName() {
#if defined(__ANDROID__)
    return "Android";
#elif defined(__APPLE__)
    return "macOS";
#elif defined(_WIN32)
    return "Windows";
#elif defined(__linux__)
    return "Linux";
#else
    return "Unknown";
#endif
}

} // namespace

void ReportBugPopup::bind(TypeBuilder<ReportBugPopup>& b) {
    bindBase(b);
    b.TROMO_FIELD(sendButton).TROMO_FIELD(nameInput).TROMO_FIELD(messageInput);
    b.TROMO_METHOD(onInputChanged).TROMO_METHOD(send);
}

void ReportBugPopup::Create(std::function<void(ReportBugPopup&)> onCompleted) {
    openSinglePopup("ReportBugPopup", instanceObject,
                    [onCompleted = std::move(onCompleted)](GameObject& object) {
                        // An object without this component leaves onCompleted uncalled, and so
                        // does an empty function, which is what SettingsPopup::reportBug passes.
                        if (auto* popup = object.GetComponent<ReportBugPopup>(); popup && onCompleted)
                            onCompleted(*popup);
                    });
}

void ReportBugPopup::Start() {
    BasePopup::Start();
    // Sets the button from the inputs as they are at the start, before a first edit.
    onInputChanged();
}

void ReportBugPopup::OnDestroy() {
    forgetSinglePopup(instanceObject, gameObject());
    // Emptied before the call, so the callback runs at most once even if it leads back to this
    // popup.
    if (onCloseCallback)
        std::exchange(onCloseCallback, {})();
}

void ReportBugPopup::onInputChanged() {
    Utils::setButtonInteractable(sendButton.get(),
                                 FormFields::isFilled(nameInput) && FormFields::isFilled(messageInput));
}

void ReportBugPopup::send() {
    // NOTE: checked again here, not only through the button, so that an empty report is never sent.
    if (FormFields::isFilled(nameInput) && FormFields::isFilled(messageInput))
        StartRoutine(reportBug(FormFields::textOf(nameInput), FormFields::textOf(messageInput)));
}

// Both strings are taken by value because the coroutine outlives the call in send(): its own
// copies last across co_await, where references to send's temporaries would dangle.
Routine ReportBugPopup::reportBug(std::string title, std::string message) {
    WaitingPopup::Create("Sending Report...");
    ReportBugBody body;
    body.Title = std::move(title);
    body.Message = std::move(message);
    body.TromoID = AuthenticationManager::TromoID();
    body.CognitoUserName = AuthenticationManager::CongnitoUserName();
    body.DeviceInfo = std::string(platformName());
    const auto sent = RosterManager::ReportBug(body);
    co_await sent;
    // The routine is this popup's: had the popup gone meanwhile, the routine would have stopped with it.
    if (sent.succeeded()) {
        // The message's callback may run after the form has gone, hence a Ref that can be tested
        // rather than a plain this.
        MessagePopup::Create("", std::string(kSent), [self = Ref<ReportBugPopup>(this)] {
            if (self)
                self->Close();
        });
    } else if (sent.error().kind == Error::Kind::Connection) {
        MessagePopup::Create(std::string(POPUPTITLE::SORRY), std::string(API_MESSAGE::CONNECTION_ERROR), {});
    } else {
        // The text shown to the user is the same for these failures, so the actual cause is kept
        // in the log.
        Log::warning("The bug report was not sent: " + sent.error().describe());
        MessagePopup::Create(std::string(POPUPTITLE::SORRY), std::string(kNotSent), {});
    }
    WaitingPopup::close();
}

} // namespace tromo
