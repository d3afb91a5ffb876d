// The host registry: keys and values in its file, written whole or not at all.
#include "platform/processes/host_registry.h"

#include <gtest/gtest.h>

#include "platform/core/host_error.h"
#include "platform/core/host_faults.h"
#include "platform/core/text_file.h"
#include "test_support.h"

namespace zarvento {
namespace {

// The fixture's registry is the single shared instance from HostRegistry::Instance(), so each test
// starts from whatever test::CleanStateTest sets up, and dir gives each test its own files.
class HostRegistryTest : public test::CleanStateTest {
protected:
    HostRegistry& registry = HostRegistry::Instance();
    test::TempDir dir;
};

// Opening the same path again after the three Set calls reads the values back from the file, so
// each Set must already have written it.
TEST_F(HostRegistryTest, ValuesGoToTheFileAndComeBack) {
    registry.Open(dir / "config" / "registry");
    registry.SetText("HKCU\\Software\\Tindral\\AddIns\\Zarvento", "Path", "C:\\Program Files\\\"Zarvento\"\\z.rdm");
    registry.SetNumber("HKCU\\Software\\Tindral\\AddIns\\Zarvento", "AutoConnect", 1);
    registry.SetText("\\HKCR\\Tindral.TindralCtrl.1\\", "", "pmTreeDlg Control");
    registry.Open(dir / "config" / "registry");
    // Key paths and value names match in any case: the lower-case path and "path" find what was
    // set as "Path".
    EXPECT_EQ(registry.Text("hkcu\\software\\tindral\\addins\\zarvento", "path"),
              "C:\\Program Files\\\"Zarvento\"\\z.rdm");
    EXPECT_EQ(registry.Value("HKCU\\Software\\Tindral\\AddIns\\Zarvento", "AutoConnect"), (RegistryValue{true, "", 1}));
    // The backslashes at both ends of the key set earlier are dropped, and an empty value name is
    // the key's default value.
    EXPECT_EQ(registry.Text("HKCR\\Tindral.TindralCtrl.1"), "pmTreeDlg Control");
    // A number is no text.
    EXPECT_FALSE(registry.Text("HKCU\\Software\\Tindral\\AddIns\\Zarvento", "AutoConnect"));
    EXPECT_EQ(registry.SubKeys("HKCU\\Software"), std::vector<std::string>{"Tindral"});
    // Roots come back sorted, so "HKCR" comes before "HKCU".
    EXPECT_EQ(registry.SubKeys(""), (std::vector<std::string>{"HKCR", "HKCU"}));
    EXPECT_TRUE(registry.KeyExists("HKCU\\Software\\Tindral\\AddIns"));
    // FileText() matches the bytes on disk exactly.
    EXPECT_EQ(ReadFileBytes(dir / "config" / "registry").text, registry.FileText());
}

TEST_F(HostRegistryTest, DeletingAKeyTakesEverythingBelowItAndNothingBeside) {
    registry.SetText("HKCR\\A\\B\\C", "", "1");
    registry.SetText("HKCR\\A\\BB", "", "2");
    registry.SetText("HKCR\\AB", "", "3");
    // Deletion matches whole path segments: "A\\B" and its child "A\\B\\C" go, while "A\\BB" and
    // "AB", which only share leading characters, stay.
    EXPECT_TRUE(registry.DeleteKey("hkcr\\a\\b"));
    EXPECT_EQ(registry.Keys(), (std::vector<std::string>{"HKCR", "HKCR\\A", "HKCR\\A\\BB", "HKCR\\AB"}));
    // A key that is already gone gives false, not an error.
    EXPECT_FALSE(registry.DeleteKey("HKCR\\A\\B"));
    EXPECT_TRUE(registry.DeleteValue("HKCR\\AB", ""));
    EXPECT_FALSE(registry.Value("HKCR\\AB"));
    // An empty segment between two backslashes makes the path invalid, and SetText throws.
    EXPECT_THROW(registry.SetText("HKCR\\\\X", "", "bad path"), HostError);
}

TEST_F(HostRegistryTest, AFileWithKeysOutOfOrderReadsAsTheSameKeysInOrder) {
    // Keys after and before the last one read, a key whose parents have no
    // line of their own, and one key named twice in different case.
    ASSERT_TRUE(WriteFileAtomic(dir / "registry",
                                "zarvento registry 1\n[HKCU\\B]\n@ = \"b\"\n[HKCU\\C\\D\\E]\n\"N\" = dword:2\n"
                                "[HKCU\\A]\n@ = \"a\"\n[HKCR\\X\\Y]\n[hkcu\\b]\n\"M\" = \"m\"\n")
                    .ok);
    registry.Open(dir / "registry");
    // Parents named by no line of their own, such as "HKCU\\C\\D", still appear, and Keys() sorts
    // them whatever the file's order.
    EXPECT_EQ(registry.Keys(), (std::vector<std::string>{"HKCR", "HKCR\\X", "HKCR\\X\\Y", "HKCU", "HKCU\\A", "HKCU\\B",
                                                         "HKCU\\C", "HKCU\\C\\D", "HKCU\\C\\D\\E"}));
    EXPECT_EQ(registry.Text("HKCU\\B"), "b");
    // "[hkcu\\b]" is the same key as "[HKCU\\B]", so it gains "M" beside the earlier default value
    // and keeps its first spelling.
    EXPECT_EQ(registry.Text("HKCU\\B", "M"), "m");
    EXPECT_EQ(registry.Value("HKCU\\C\\D\\E", "N"), (RegistryValue{true, "", 2}));
    EXPECT_EQ(registry.Text("HKCU\\A"), "a");
}

TEST_F(HostRegistryTest, AFileThatIsNoRegistryIsRefusedAndLeftAlone) {
    const std::string cases[] = {
        "[HKCR\\A]\n@ = \"no header\"\n",
        "zarvento registry 1\n@ = \"before a key\"\n",
        "zarvento registry 1\n[HKCR\\A\n",
        "zarvento registry 1\n[HKCR\\A]\n\"Name\" \"no equals\"\n",
        "zarvento registry 1\n[HKCR\\A]\n@ = \"not closed\n",
        "zarvento registry 1\n[HKCR\\A]\n@ = dword:123456789\n",
        "zarvento registry 1\n[HKCR\\A]\n@ = dword:-1\n",
        "zarvento registry 1\n[HKCR\\\\A]\n",
    };
    // Each case is written to disk and then opened, so every refusal is tested against a real
    // file.
    for (const std::string& text : cases) {
        ASSERT_TRUE(WriteFileAtomic(dir / "registry", text).ok);
        EXPECT_THROW(registry.Open(dir / "registry"), HostError) << text;
        // After a refused Open the registry has no file, and the bad file's bytes stay as they
        // were.
        EXPECT_TRUE(registry.File().empty()) << text;
        EXPECT_EQ(ReadFileBytes(dir / "registry").text, text);
    }
}

TEST_F(HostRegistryTest, AnUpdateThatFailsLeavesTheRegistryAndItsFileAsTheyWere) {
    registry.Open(dir / "registry");
    registry.SetText("HKCR\\Kept", "", "1");
    const std::string before = ReadFileBytes(dir / "registry").text;
    // Update undoes every change made inside it when its body throws, including the delete, and
    // the file keeps its earlier text.
    EXPECT_THROW(registry.Update([&] {
        registry.SetText("HKCR\\New", "", "2");
        registry.DeleteKey("HKCR\\Kept");
        throw HostError(E_FAIL_, "a change fails");
    }),
                 HostError);
    EXPECT_EQ(registry.Keys(), (std::vector<std::string>{"HKCR", "HKCR\\Kept"}));
    EXPECT_EQ(ReadFileBytes(dir / "registry").text, before);
    // A file that cannot be written: nothing of the update stays.
    HostFaults::Arm("WriteFileAtomic", E_FAIL_);
    EXPECT_THROW(registry.Update([&] { registry.SetText("HKCR\\New", "", "2"); }), HostError);
    EXPECT_FALSE(registry.KeyExists("HKCR\\New"));
    EXPECT_EQ(ReadFileBytes(dir / "registry").text, before);
}

}  // namespace
}  // namespace zarvento
