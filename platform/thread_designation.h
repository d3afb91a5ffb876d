// A thread designation of a part (host object type 58): the thread's nominal
// diameter and pitch and the face of revolution the thread lies on
// ("pSurface"). Read through ThreadDesignationOf, the host's
// thread-designation interface of an object. The document file keeps it
// with the part model's entities, its face by the face's id.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/host_object.h"

namespace zarvento {

class HostFace;

class HostThreadDesignation : public HostObject {
public:
    static constexpr int kObjectType = 58;

    HostThreadDesignation(std::string name, double diameter, double pitch, std::shared_ptr<HostFace> surface);

    int ObjectType() const override { return kObjectType; }

    double Diameter() const { return diameter_; }
    double Pitch() const { return pitch_; }
    // The thread surface ("pSurface"); null when the designation has none.
    const std::shared_ptr<HostFace>& Surface() const { return surface_; }
    // The diameter of the thread surface: twice the distance of its points
    // from its axis; 0 without a surface or for a face that is no surface of
    // revolution with an axis.
    double SurfaceDiameter() const;

    // Read from a document file: the id of the face it lies on (0: none),
    // until the faces are read and it is given its surface.
    std::int64_t StoredSurfaceId() const { return storedSurfaceId_; }
    void SetStoredSurfaceId(std::int64_t id) { storedSurfaceId_ = id; }
    void SetSurface(std::shared_ptr<HostFace> surface) { surface_ = std::move(surface); }

private:
    double diameter_;
    double pitch_;
    std::shared_ptr<HostFace> surface_;
    std::int64_t storedSurfaceId_ = 0;
};

// The thread-designation interface of an object; null when it offers none.
std::shared_ptr<HostThreadDesignation> ThreadDesignationOf(const HostObjectPtr& object);

}  // namespace zarvento
