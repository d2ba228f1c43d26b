/*
 * Asks for the user's birth date and turns away those below the minimum age. Create opens the
 * popup unless Utils reports it as already shown, in which case the callback runs at once. The
 * date lists drive the continue button, and continuePressed checks the date again before it stores
 * it or sends the user to the under-age message.
 */
#include "account/BirthdayConfirmPopup.h"

#include "account/DateSelector.h"
#include "account/SinglePopup.h"
#include "account/UnderageMessagePopup.h"
#include "app/Utils.h"
#include "data/PlayerPrefConstants.h"
#include "platform/content/ContentCatalogue.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Services.h"
#include "platform/store/Preferences.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"

#include <cstdio>

namespace tromo {

using namespace platform;

namespace {

// The 7th of March 2009 gives 2009-03-07: zero padding keeps the width fixed, so that such dates
// sort as text.
std::string isoDate(std::chrono::year_month_day date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

} // namespace

Ref<GameObject> BirthdayConfirmPopup::instanceObject;

void BirthdayConfirmPopup::bind(TypeBuilder<BirthdayConfirmPopup>& b) {
    bindBase(b);
    b.TROMO_FIELD(continueButton).TROMO_FIELD(birthSelector);
    b.TROMO_METHOD(continuePressed).TROMO_METHOD(close).TROMO_METHOD(termAndPrivacy);
}

void BirthdayConfirmPopup::Create(std::function<void()> finishCallback) {
    if (Utils::didShowBirthDayPopup()) {
        if (finishCallback)
            finishCallback();
        return;
    }
    openSinglePopup("BirthdayConfirmPopup", instanceObject,
                    [finishCallback = std::move(finishCallback)](GameObject&) {
                        if (finishCallback)
                            finishCallback();
                    });
}

void BirthdayConfirmPopup::Start() {
    BasePopup::Start();
    DateSelector* selector = birthSelector.get();
    if (selector) {
        // Preset before the lists are subscribed to, so that filling them in does not count as a
        // choice and enable the button.
        selector->setDate(
            std::chrono::year_month_day{std::chrono::floor<std::chrono::days>(DateSelector::localNow())});
        for (const Ref<Dropdown>* list :
             {&selector->dayDropdown, &selector->monthDropdown, &selector->yearDropdown}) {
            if (Dropdown* d = list->get())
                listSubscriptions_.push_back(
                    d->onValueChanged.subscribe([this](int v) { onValueChanged(v); }));
        }
    }
    // Nothing is chosen yet: today's date would make anyone under age.
    Utils::setButtonInteractable(continueButton.get(), false, 1, 0.5f);
    BasePopup::preLoadPopup("PreAccountPopup");
    BasePopup::preLoadPopup("ExistingAccountPopup");
}

void BirthdayConfirmPopup::OnDestroy() {
    // The handlers capture this, so they must not outlive the popup.
    listSubscriptions_.clear();
    forgetSinglePopup(instanceObject, gameObject());
}

// The index is ignored, because one list alone cannot tell whether the date exists. Going from 31
// to 30 with April chosen enables the button.
void BirthdayConfirmPopup::onValueChanged(int) {
    // NOTE: a day the month does not have (the 31st of April) is no date: continuing waits for one.
    const DateSelector* selector = birthSelector.get();
    Utils::setButtonInteractable(continueButton.get(), selector && selector->GetDate().has_value(), 1, 0.5f);
}

void BirthdayConfirmPopup::continuePressed() {
    const DateSelector* selector = birthSelector.get();
    const auto date = selector ? selector->GetDate() : std::nullopt;
    if (!date)
        return;
    // An age that cannot be worked out counts as 0. On this path the date is not stored.
    if (selector->GetAge().value_or(0) < kMinimumAge) {
        close();
        UnderageMessagePopup::Create([] { Utils::quitApp(); });
        return;
    }
    if (Preferences* prefs = services().preferences)
        prefs->setString(PlayerPrefConstants::USER_BIRTHDAY, isoDate(*date));
    else
        Log::warning("No preferences store: the birth date is not kept");
    close();
}

void BirthdayConfirmPopup::close() {
    Close();
}

void BirthdayConfirmPopup::termAndPrivacy() {
    Utils::OpenTermsPage();
}

} // namespace tromo
