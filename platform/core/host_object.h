// Base of every host entity a record or a unit can refer to (local coordinate
// systems, sketches, faces, 2D objects). Identity is the object itself: two
// references are the same entity when they point to the same HostObject.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace zarvento {

class HostObject : public std::enable_shared_from_this<HostObject> {
public:
    HostObject() = default;
    HostObject(const HostObject& other)
        : std::enable_shared_from_this<HostObject>(other),
          persistentId_(other.persistentId_),
          name_(other.name_ ? std::make_unique<std::string>(*other.name_) : nullptr) {}
    HostObject(HostObject&&) = default;
    HostObject& operator=(const HostObject& other) {
        if (this != &other) {
            persistentId_ = other.persistentId_;
            SetName(other.Name());
        }
        return *this;
    }
    HostObject& operator=(HostObject&&) = default;
    virtual ~HostObject() = default;

    // The host's object type code (85 local coordinate system, 6 face, ...).
    virtual int ObjectType() const { return 0; }
    // Persistent id inside its document; 0 for objects that are never stored.
    std::int64_t PersistentId() const { return persistentId_; }
    void SetPersistentId(std::int64_t id) { persistentId_ = id; }

    const std::string& Name() const { return name_ ? *name_ : NoName(); }
    void SetName(std::string name) {
        if (name.empty())
            name_.reset();
        else if (name_)
            *name_ = std::move(name);
        else
            name_ = std::make_unique<std::string>(std::move(name));
    }

private:
    static const std::string& NoName() {
        static const std::string none;
        return none;
    }

    std::int64_t persistentId_ = 0;
    // A document holds its faces and edges by the ten thousand, nearly all
    // without a name: a name takes room only where there is one.
    std::unique_ptr<std::string> name_;
};

using HostObjectPtr = std::shared_ptr<HostObject>;

inline bool SameHostObject(const HostObjectPtr& a, const HostObjectPtr& b) { return a.get() == b.get(); }

}  // namespace zarvento
