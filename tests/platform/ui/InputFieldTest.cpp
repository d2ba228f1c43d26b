/*
 * Drives input fields as a user would: pointer presses, text and keys are queued on the engine's
 * input, and a tick lets the fields take them. The fixture builds each field with a label and a
 * placeholder and records what its change and end-edit events tell. The tests then compare the raw
 * text, the displayed text, the focus and those records.
 */
#include "platform/ui/InputField.h"

#include "UiTestSupport.h"
#include "platform/ui/Text.h"

#include <string>
#include <vector>

using namespace tromo::platform;
using tromo::platform::testing::UiFixture;

namespace {

struct InputFieldTest : UiFixture {
    GameObject* root = nullptr;
    // Shared by all fields of a test, so the entries stand in the order the events came, whichever
    // field sent them.
    std::vector<std::string> changes, ends;
    // Declared after the two lists its callbacks append to, so it is destroyed before them.
    std::vector<Subscription> subs;

    InputFieldTest() { root = &canvas("Canvas"); }

    InputField& field(const std::string& name, Vector2 position) {
        GameObject& o = box(name, *root, {600, 100}, position);
        image(o);
        Text& label = stretched("Text", o).AddComponent<Text>();
        Text& hint = stretched("Placeholder", o).AddComponent<Text>();
        hint.text = "Enter text...";
        auto& f = o.AddComponent<InputField>();
        f.textComponent = &label;
        f.placeholder = &hint;
        subs.push_back(f.onValueChanged.subscribe([this](const std::string& t) { changes.push_back(t); }));
        subs.push_back(f.onEndEdit.subscribe([this](const std::string& t) { ends.push_back(t); }));
        return f;
    }
    void type(const std::string& text) {
        engine.input().queueText(text);
        tick();
    }
    // Down and up are queued before the one tick, so the key is pressed and released within a
    // single frame.
    void press(KeyCode key) {
        engine.input().queueKey(key, true);
        engine.input().queueKey(key, false);
        tick();
    }
};

} // namespace

TEST_F(InputFieldTest, TypingFollowsTheLimitTheMaskAndTheKeys) {
    InputField& f = field("Password", {});
    f.characterLimit = 4;
    type("ignored");
    EXPECT_EQ(f.text(), "") << "an unfocused field takes nothing";

    // The text typed in the frame of the press that focuses the field counts.
    pointer(PointerPhase::Down, centre(f.gameObject()));
    pointer(PointerPhase::Up, centre(f.gameObject()));
    engine.input().queueText("h\xC3\xA9llo"); // "héllo": the limit counts characters, not bytes
    tick();
    EXPECT_TRUE(f.isFocused());
    EXPECT_EQ(events->currentSelectedGameObject(), &f.gameObject());
    EXPECT_EQ(f.text(), "h\xC3\xA9ll");
    // One event per accepted character: h, é, l, l make four, and the o refused by the limit tells
    // nothing.
    EXPECT_EQ(changes.size(), 4u);
    EXPECT_EQ(f.textComponent->text, "h\xC3\xA9ll");
    EXPECT_FALSE(f.placeholder->enabled());

    press(KeyCode::Backspace);
    press(KeyCode::Backspace);
    EXPECT_EQ(f.text(), "h\xC3\xA9");
    press(KeyCode::Backspace);
    EXPECT_EQ(f.text(), "h") << "Backspace takes a whole character";
    press(KeyCode::Backspace);
    EXPECT_EQ(f.text(), "");
    EXPECT_TRUE(f.placeholder->enabled()) << "the placeholder shows only while the text is empty";

    f.contentType = InputField::ContentType::Password;
    type("pw<b>");
    EXPECT_EQ(f.text(), "pw<b");
    EXPECT_EQ(f.textComponent->text, "\u2022\u2022\u2022\u2022");

    press(KeyCode::Return);
    EXPECT_FALSE(f.isFocused());
    // The event carries the real text, not the bullets on show.
    EXPECT_EQ(ends, (std::vector<std::string>{"pw<b"}));
    press(KeyCode::Backspace);
    EXPECT_EQ(f.text(), "pw<b");

    click(centre(f.gameObject()));
    EXPECT_TRUE(f.isFocused()) << "a press focuses it again after Return ended the edit";
}

TEST_F(InputFieldTest, ContentTypesFilterAndPressingElsewhereEndsTheEdit) {
    InputField& code = field("Code", {0, 300});
    InputField& mail = field("Mail", {0, -300});
    code.contentType = InputField::ContentType::IntegerNumber;
    // Text set from code is filtered too, and the cleaned result is told in one event.
    code.setText("12ab3");
    EXPECT_EQ(code.text(), "123");
    EXPECT_EQ(changes, (std::vector<std::string>{"123"}));
    code.contentType = InputField::ContentType::Pin;
    code.setText("9876");
    EXPECT_EQ(code.displayedText(), "\u2022\u2022\u2022\u2022");

    mail.contentType = InputField::ContentType::EmailAddress;
    mail.ActivateInputField();
    type("a b@c@d..e");
    // The space, the second @ and the dot straight after a dot are dropped.
    EXPECT_EQ(mail.text(), "ab@cd.e");

    ends.clear();
    click(centre(code.gameObject()));
    EXPECT_EQ(ends, (std::vector<std::string>{"ab@cd.e"}));
    EXPECT_FALSE(mail.isFocused());
    EXPECT_TRUE(code.isFocused());

    click({5, 5}); // nothing there
    // The code field reports 9876 though nothing was typed into it: losing the focus is enough to
    // end an edit.
    EXPECT_EQ(ends, (std::vector<std::string>{"ab@cd.e", "9876"}));
    EXPECT_FALSE(code.isFocused());
    EXPECT_EQ(events->currentSelectedGameObject(), nullptr);
}
