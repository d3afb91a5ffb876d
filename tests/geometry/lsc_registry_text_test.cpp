// The NC coordinate-system transform, the object registry and number texts.
#include <cstdlib>
#include <memory>
#include <vector>

#include "geometry/contour.h"
#include "geometry/lsc_transform.h"
#include "geometry/number_text.h"
#include "geometry/object_registry.h"
#include "geometry/primitives.h"
#include "platform/core/host_error.h"
#include "platform/core/host_faults.h"
#include "test_support.h"

namespace zarvento {
namespace {

using test::CleanStateTest;

class LscTransformTest : public CleanStateTest {};

// In a clean state the global transform is the identity both ways; GlobalToLocal and LocalToGlobal
// rewrite x, y and z in place through their references.
TEST_F(LscTransformTest, IdentityBeforeAnySystemIsRead) {
    double x = 1.5, y = -2, z = 3;
    LscTransform::Global().GlobalToLocal(x, y, z);
    EXPECT_EQ(x, 1.5);
    LscTransform::Global().LocalToGlobal(x, y, z);
    EXPECT_EQ(y, -2);
    EXPECT_EQ(z, 3);
}

TEST_F(LscTransformTest, RotatedSystemRoundTrip) {
    // The first array is the origin and the next three are the axes. Global (10, 1, 0) less the
    // origin is (0, 1, 0), which lies along the X axis {0, 2, 0}. Local x comes out 1, not 0.5, so
    // the axis is used as a unit direction and its length of 2 is kept in axisX.length.
    auto lsc = std::make_shared<LocalCoordinateSystem>(std::array<double, 3>{10, 0, 0}, std::array<double, 3>{0, 2, 0},
                                                       std::array<double, 3>{-1, 0, 0}, std::array<double, 3>{0, 0, 1});
    LscTransform t;
    t.ReadFromHost(lsc);
    EXPECT_DOUBLE_EQ(t.axisX.length, 2.0);
    double x = 10, y = 1, z = 0;
    t.GlobalToLocal(x, y, z);
    EXPECT_NEAR(x, 1, 1e-15);
    EXPECT_NEAR(y, 0, 1e-15);
    EXPECT_NEAR(z, 0, 1e-15);
    t.LocalToGlobal(x, y, z);
    EXPECT_NEAR(x, 10, 1e-15);
    EXPECT_NEAR(y, 1, 1e-15);
}

// The three axes are neither orthogonal nor of unit length, so GlobalToLocal needs a real inverse
// rather than a transpose. The round trip at three sample points must come back within 1e-12.
TEST_F(LscTransformTest, NonOrthogonalAxesInvertExactly) {
    auto lsc =
        std::make_shared<LocalCoordinateSystem>(std::array<double, 3>{1, 2, 3}, std::array<double, 3>{1, 0.3, 0},
                                                std::array<double, 3>{0.2, 1, 0.1}, std::array<double, 3>{0, 0.4, 1});
    LscTransform t;
    t.ReadFromHost(lsc);
    for (double v : {-7.0, 0.0, 2.5}) {
        double x = v, y = v * 2 - 1, z = 3 - v;
        t.GlobalToLocal(x, y, z);
        t.LocalToGlobal(x, y, z);
        EXPECT_NEAR(x, v, 1e-12);
        EXPECT_NEAR(y, v * 2 - 1, 1e-12);
        EXPECT_NEAR(z, 3 - v, 1e-12);
    }
}

// A zero X axis leaves the identity's first column in the matrix.
TEST_F(LscTransformTest, ZeroAxisKeepsItsColumnAndDegenerateInverseIsANoOp) {
    auto lsc = std::make_shared<LocalCoordinateSystem>(std::array<double, 3>{0, 0, 0}, std::array<double, 3>{0, 0, 0},
                                                       std::array<double, 3>{0, 1, 0}, std::array<double, 3>{0, 0, 1});
    LscTransform t;
    t.ReadFromHost(lsc);
    EXPECT_EQ(t.matrix[0][0], 1.0);  // the identity column stays
    // Two equal axes make the matrix singular; the test expects LocalToGlobal then to leave the
    // point as it was.
    lsc->SetAxes({1, 0, 0}, {1, 0, 0}, {0, 0, 1});
    t.ReadFromHost(lsc);
    double x = 4, y = 5, z = 6;
    t.LocalToGlobal(x, y, z);
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 5);
}

// A null object raises HostError with E_POINTER_, and an armed fault on the GetAxis call makes
// ReadFromHost throw too.
TEST_F(LscTransformTest, HostFailuresAndNullObjectRaise) {
    LscTransform t;
    try {
        t.ReadFromHost(nullptr);
        FAIL();
    } catch (const HostError& e) {
        EXPECT_EQ(e.Code(), E_POINTER_);
    }
    HostFaults::Arm("LocalCoordinateSystem.GetAxis", E_FAIL_);
    EXPECT_THROW(t.ReadFromHost(std::make_shared<LocalCoordinateSystem>()), HostError);
}

class RegistryTest : public CleanStateTest {};

// Registering the same address twice keeps one entry, and unregistering an absent one is refused.
// Each case adds its message exactly once, in call order.
TEST_F(RegistryTest, DuplicateAndUnknownAreReportedOnce) {
    int object = 0;
    RegisterObject(&object, &object);
    RegisterObject(&object, &object);
    EXPECT_EQ(RegisteredObjectCount(), 1u);
    UnregisterObject(&object, &object);
    EXPECT_FALSE(IsObjectRegistered(&object));
    UnregisterObject(&object, &object);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Object dublicate", "Object not exist"}));
    EXPECT_EQ(Entries()[0].caption, " ");
}

// Many neighbouring addresses, removed in an order that leaves holes in the
// middle of runs and registered again: each one is found exactly while it is
// registered, and nothing is reported.
TEST_F(RegistryTest, ManyAddressesStayFoundThroughRemovalsAndReuse) {
    // The doubles sit at neighbouring addresses. Removing every third one, 1000 of them, leaves
    // 2000 registered.
    std::vector<double> objects(3000);
    const std::size_t before = RegisteredObjectCount();
    for (const double& o : objects) RegisterObject(nullptr, &o);
    for (std::size_t i = 0; i < objects.size(); i += 3) UnregisterObject(nullptr, &objects[i]);
    for (std::size_t i = 0; i < objects.size(); ++i) ASSERT_EQ(IsObjectRegistered(&objects[i]), i % 3 != 0) << i;
    EXPECT_EQ(RegisteredObjectCount(), before + 2000);
    // All are registered again. Then the odd ones are removed from the top down, so that the
    // remaining even ones leave holes in every run.
    for (std::size_t i = 0; i < objects.size(); i += 3) RegisterObject(nullptr, &objects[i]);
    for (std::size_t i = objects.size(); i-- > 0;)
        if (i % 2 == 1) UnregisterObject(nullptr, &objects[i]);
    for (std::size_t i = 0; i < objects.size(); ++i) ASSERT_EQ(IsObjectRegistered(&objects[i]), i % 2 == 0) << i;
    // Removing the 1500 even ones brings the count back to where it started.
    for (std::size_t i = 0; i < objects.size(); i += 2) UnregisterObject(nullptr, &objects[i]);
    EXPECT_EQ(RegisteredObjectCount(), before);
    // A null address is an ordinary key: it is absent until registered, then found, then removed
    // like any other.
    EXPECT_FALSE(IsObjectRegistered(nullptr));
    RegisterObject(nullptr, nullptr);
    EXPECT_TRUE(IsObjectRegistered(nullptr));
    UnregisterObject(nullptr, nullptr);
    EXPECT_EQ(RegisteredObjectCount(), before);
    EXPECT_TRUE(Messages().empty());
}

// Made as the test program starts, before the registry would be made on
// first use.
std::unique_ptr<Contour> heldFromTheStart;

// Statics made before the first contour, and holding contours made later,
// are torn down while the process ends: their contours unregister themselves
// in a registry that must still be there (a fresh process, so that nothing
// else has made a contour first).
TEST(RegistryAtExit, ContoursOfEarlierStaticsUnregisterAtTheEnd) {
    // The threadsafe style runs the child as a fresh execution of the test program, so the
    // registry has not yet been made when the child's first contour is created.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // std::exit runs the destructors of statics, so both holders free their contours as the
    // process ends. The child must exit with code 0; any output is accepted.
    EXPECT_EXIT(
        {
            static std::vector<std::unique_ptr<Contour>> holder;
            holder.push_back(std::make_unique<Contour>());
            heldFromTheStart = std::make_unique<Contour>();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(NumberText, NormalizeTable) {
    // A comma becomes a point, and a second separator or a trailing letter gives an empty text.
    // "--1" and the empty text come back as they are.
    const std::pair<const char*, const char*> cases[] = {
        {"12,5", "12.5"}, {"-3", "-3"}, {"1.2.3", ""}, {"12a", ""},
        {"--1", "--1"},   {"", ""},     {"1,2,3", ""}, {"0.5", "0.5"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(NormalizeNumberText(in), out) << in;
}

TEST(NumberText, SkipToNumberAndCommaToPoint) {
    // The pointer lands on the first digit, and the comma after it is rewritten in the buffer
    // itself.
    char text[] = "R=1,25";
    char* p = SkipToNumber(text);
    EXPECT_STREQ(p, "1.25");
    EXPECT_STREQ(text, "R=1.25");
    char none[] = "abc";
    EXPECT_STREQ(SkipToNumber(none), "");
    // The string form returns the index of the first digit, 4. It turns only the comma after that
    // digit into a point; CommaToPoint then turns all of them.
    std::string s = "a,b,1,5";
    EXPECT_EQ(SkipToNumber(s), 4u);
    EXPECT_EQ(s, "a,b,1.5");
    CommaToPoint(s);
    EXPECT_EQ(s, "a.b.1.5");
    // TranslateString returns both texts unchanged.
    EXPECT_EQ(TranslateString("Черновой проход"), "Черновой проход");
    EXPECT_EQ(TranslateString(" "), " ");
}

}  // namespace
}  // namespace zarvento
