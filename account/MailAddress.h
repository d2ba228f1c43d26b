#pragma once

// Mail addresses as people type them. Texts are UTF-8; non-ASCII letters count like ASCII ones in
// both halves of an address (internationalised mail).

#include "platform/engine/Result.h"

#include <string>
#include <string_view>

namespace tromo {

struct MailAddress {
    // The name before the angle brackets, unquoted; empty when there is none.
    std::string displayName;
    // The address proper, local part "@" domain, as written.
    std::string address;

    // Reads one mailbox: a bare address ("ann@example.org"), or a name with the address in angle
    // brackets ("Ann Lee <ann@example.org>", "\"Lee, Ann\" <ann@example.org>"), with blanks allowed
    // around it. The address itself is strict:
    // - the local part is dot-separated atoms ("first.last", "a+tag") or one quoted string
    //   ("\"a b\""), at most 64 bytes;
    // - the domain is dot-separated labels of letters, digits and inner hyphens, each 1 to 63 bytes
    //   ("mail.example.org", "localhost"), or a literal in brackets ("[192.0.2.1]");
    // - at most 254 bytes in all; no blank, control character or comment anywhere inside.
    // A BadData error for anything else: "ann", "ann@", "a..b@x.org", "a@-x.org", "a@b@c.org".
    static platform::Result<MailAddress> parse(std::string_view text);
};

// True when the text is an address and nothing more: it parses, and its address is the whole text
// ("ann@example.org" yes; " ann@example.org", "Ann <ann@example.org>" and "ann" no).
bool isBareMailAddress(std::string_view text);

} // namespace tromo
