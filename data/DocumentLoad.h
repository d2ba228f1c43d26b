#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/content/Assets.h"
#include "platform/content/ContentCatalogue.h"
#include "platform/engine/Operation.h"

namespace tromo {

// Loads the content catalogue's text document under `key`, its load kept in `kept` so that the document
// stays loaded as long as its owner keeps the list. Gives the text, or fails when there is no catalogue or
// no such document; the failure is logged after `who` ("config", "roster").
platform::Operation<std::string> loadTextDocument(std::string key,
                                                  std::vector<platform::AssetHandle<platform::TextAsset>>& kept,
                                                  std::string who);

} // namespace tromo
