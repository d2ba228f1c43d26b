#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "roster_api/RosterManager.h"

#include <string>

namespace tromo::platform {
class Image;
class Text;
} // namespace tromo::platform

namespace tromo {

// One entry of a looked-up tile's ownership history.
class TileHistoryRow : public platform::Component {
    TROMO_COMPONENT(TileHistoryRow)
public:
    platform::Ref<platform::Image> bgImg;
    platform::Ref<platform::Text> user;
    platform::Ref<platform::Text> date;
    platform::Ref<platform::Text> action;

    // The owner of the row filled last, so that a run of entries by one owner names the owner once.
    // The result panel clears it before it fills a table.
    static std::string previousUser;

    void SetValue(const RosterManager::TileInfo::TileHistory& history);
};

} // namespace tromo
