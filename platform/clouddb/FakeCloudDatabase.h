#pragma once

#include "platform/clouddb/CloudApp.h"
#include "platform/clouddb/CloudDatabase.h"

#include <map>
#include <memory>
#include <string>

namespace tromo::platform {

// A database held in memory, for tests. It answers as the real one does: in a later frame, on the main
// thread (it needs a running engine). A listener gets the collection in the frame after it was
// registered and then in the frame after each change that made a difference.
class FakeCloudDatabase final : public CloudDatabase {
public:
    FakeCloudDatabase();
    ~FakeCloudDatabase() override;

    // Adds the document, or replaces the fields of the one with that id.
    void setDocument(const std::string& collection, const std::string& id, CloudMap fields);
    // The same from plain JSON (CloudValue::fromPlainJson), which must be an object.
    void setDocument(const std::string& collection, const std::string& id, const nlohmann::json& plainFields);
    void removeDocument(const std::string& collection, const std::string& id);
    // Removes every document of the collection.
    void clear(const std::string& collection);

    // While not empty, every read fails with this text.
    std::string failure;
    // Reads answered so far (one-time reads and listener deliveries alike).
    int reads() const;

    Operation<CloudSnapshot> getCollection(std::string collection) override;
    Subscription listenCollection(std::string collection,
                                  std::function<void(const CloudSnapshot&)> onSnapshot,
                                  std::function<void(const std::string&)> onError = {}) override;

    // A cloud app around a new fake database, with valid development options; `database` is set to it.
    static std::shared_ptr<CloudApp> makeApp(FakeCloudDatabase*& database);

    struct Core;

private:
    std::shared_ptr<Core> core_;
};

} // namespace tromo::platform
