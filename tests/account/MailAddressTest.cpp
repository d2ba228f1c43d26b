/*
 * Checks which texts count as a bare mail address and what parsing a mailbox yields. The first
 * test runs a table of texts through isBareMailAddress; the second takes named, bare and broken
 * mailboxes through MailAddress::parse and looks at the name, the address and the error. A text
 * can parse and still not be bare: an address with a name in front is refused by the first and
 * split into its parts by the second.
 */
#include "account/MailAddress.h"

#include <gtest/gtest.h>
#include <string>

namespace tromo {
namespace {

struct Case {
    std::string text;
    bool bare;
};

TEST(MailAddress, OnlyABareAddressIsAcceptedAsTyped) {
    // The longest parts still accepted: 64 characters before the @ and 63 in one label of the
    // domain. The table adds one character to each, giving 65 and 64, and expects both to be
    // refused.
    const std::string longLocal(64, 'a');
    const std::string longLabel(63, 'b');
    const Case cases[] = {
        // Accepted.
        {"ann@example.org", true},
        {"first.last@mail.example.org", true},
        {"a+tag@example.org", true},
        {"o'brien@example.ie", true},
        {"x!#$%&'*+-/=?^_`{|}~y@example.org", true},
        {"user@localhost", true},
        {"\"two words\"@example.org", true},
        {"\"at@inside\"@example.org", true},
        {"\"back\\\"slash\"@example.org", true},
        {"ann@[192.0.2.1]", true},
        {"ann@[IPv6:2001:db8::1]", true},
        {"jos\u00e9@exampl\u00e9.fr", true},
        {"\u7528\u6237@\u4f8b\u5b50.\u5e7f\u544a", true},
        {"ann@a-b.example.org", true},
        {longLocal + "@example.org", true},
        {"ann@" + longLabel + ".org", true},
        // A mailbox that is more than its address: it parses, but it is not what was asked for.
        {" ann@example.org", false},
        {"ann@example.org ", false},
        {"Ann Lee <ann@example.org>", false},
        {"\"Lee, Ann\" <ann@example.org>", false},
        {"<ann@example.org>", false},
        // Not an address at all.
        {"", false},
        {"ann", false},
        {"ann@", false},
        {"@example.org", false},
        {"ann@@example.org", false},
        {"a@b@example.org", false},
        {"a..b@example.org", false},
        {".ann@example.org", false},
        {"ann.@example.org", false},
        {"ann smith@example.org", false},
        {"ann@exa mple.org", false},
        {"ann@example..org", false},
        {"ann@example.org.", false},
        {"ann@-example.org", false},
        {"ann@example-.org", false},
        {"ann@exa_mple.org", false},
        {"ann(comment)@example.org", false},
        {"\"unclosed@example.org", false},
        {"\"\"@example.org", false},
        {"ann@[192.0.2.1", false},
        {"ann@[a\\b]", false},
        {"ann\n@example.org", false},
        {"ann@example.org\r\n", false},
        {"ann\x01@example.org", false},
        {"ann\xc2\x85@example.org", false},
        {"ann\xff@example.org", false},
        {"Ann <ann@example.org", false},
        {"Ann ann@example.org>", false},
        {"Ann <not an address>", false},
        {"A<n>n <ann@example.org>", false},
        {longLocal + "a@example.org", false},
        {"ann@" + longLabel + "b.org", false},
        {"a@" + std::string(250, 'c'), false},
    };
    // The text is printed between quotes because some cases differ from an accepted one only by a
    // blank at one end.
    for (const Case& c : cases)
        EXPECT_EQ(isBareMailAddress(c.text), c.bare) << "\"" << c.text << "\"";
}

TEST(MailAddress, ANamedMailboxGivesItsNameAndAddress) {
    // Blanks around the mailbox and before the angle bracket are dropped, and so are the quotes;
    // the comma is kept as part of the name because it stands inside them.
    const auto named = MailAddress::parse("  \"Lee, Ann\"   <ann@example.org> ");
    ASSERT_TRUE(named.ok()) << named.error().describe();
    EXPECT_EQ(named->displayName, "Lee, Ann");
    EXPECT_EQ(named->address, "ann@example.org");

    const auto plain = MailAddress::parse("John Q. Public <jqp@example.org>");
    ASSERT_TRUE(plain.ok());
    EXPECT_EQ(plain->displayName, "John Q. Public");

    // An empty display name is how a bare address looks after parsing.
    const auto bare = MailAddress::parse("ann@example.org");
    ASSERT_TRUE(bare.ok());
    EXPECT_TRUE(bare->displayName.empty());

    const auto broken = MailAddress::parse("ann@");
    ASSERT_FALSE(broken.ok());
    EXPECT_EQ(broken.error().kind, platform::Error::Kind::BadData);
    EXPECT_EQ(broken.error().detail.find("ann"), std::string::npos) << "the address itself is not repeated";
}

} // namespace
} // namespace tromo
