// Discovery in prepared folders: Korvex.fex with chosen filter modules and descriptors. Each test
// runs in a process of its own (see CMakeLists.txt): discovery fills the process-wide registry once.
// The registry is read through the bridge's own code linked into this program.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bridge/descriptor.h"
#include "bridge/discovery.h"
#include "bridge/filters/rgb/rgb_filter.h"
#include "bridge/module_registry.h"
#include "bridge/name_guid.h"
#include "foundation/diagnostic_channel.h"
#include "foundation/host_interface.h"
#include "tests/support/win_child.h"

namespace {

// Keeps what follows the last backslash or slash; with neither, find_last_of gives npos and npos +
// 1 wraps to 0, so the whole string comes back. For example, L"C:\\t\\A.vdf" gives L"A.vdf".
std::wstring nameOf(const std::wstring& path) { return path.substr(path.find_last_of(L"\\/") + 1); }

// Maps a loaded module handle back to the file it came from, so registry records can be matched by
// file name rather than by handle.
std::wstring loadedPath(void* module) {
    wchar_t buffer[1024];
    // n is the count of characters written, without the terminator, which is why the string is
    // built from exactly n characters.
    const DWORD n = GetModuleFileNameW(static_cast<HMODULE>(module), buffer, 1024);
    return std::wstring(buffer, n);
}

// A fresh folder under the temporary directory.
class Folder {
public:
    explicit Folder(const wchar_t* name) {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        // GetTempPathW's result ends in a backslash, so the stem joins on without another
        // separator.
        const std::wstring stem = std::wstring(temp) + L"bh_" + name + L"_";
        removeEarlierRuns(stem);
        path_ = stem + std::to_wstring(GetCurrentProcessId()) + L"\\";
        CreateDirectoryW(path_.c_str(), nullptr);
    }
    const std::wstring& path() const { return path_; }
    // Copies a file built beside this program (a test module: its kind, e.g. L"good").
    void module(const wchar_t* kind, const std::wstring& as) const {
        // Test modules are built as testmod_<kind>.vdf. Kind L"good" copies testmod_good.vdf under
        // the name `as`, so one build can appear in the folder under many names.
        copy(L"testmod_" + std::wstring(kind) + L".vdf", as);
    }
    void copy(const std::wstring& from, const std::wstring& as) const {
        const std::wstring target = L"\\\\?\\" + path_ + as;
        // A failed ASSERT in this void helper returns from the helper only; GetLastError is
        // streamed to say why the copy failed.
        ASSERT_TRUE(CopyFileW((testProgramDir() + from).c_str(), target.c_str(), FALSE)) << GetLastError();
    }
    void write(const std::wstring& as, const std::string& text) const {
        // Binary mode writes the text exactly as given, including "\r\n" pairs and embedded NUL
        // bytes, which the damaged-descriptor cases rely on.
        std::ofstream f((path_ + as).c_str(), std::ios::binary);
        f << text;
    }
    // Puts a directory where discovery would expect a module or a descriptor file.
    void directory(const std::wstring& as) const { CreateDirectoryW((path_ + as).c_str(), nullptr); }
    // The names in this folder in the order the directory search returns them.
    std::vector<std::wstring> listing() const {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW entry;
        // The listing also holds "." and ".."; callers only look up known names in it, so those
        // entries never match.
        HANDLE h = FindFirstFileW((path_ + L"*").c_str(), &entry);
        if (h == INVALID_HANDLE_VALUE) return names;
        do names.push_back(entry.cFileName);
        while (FindNextFileW(h, &entry));
        FindClose(h);
        return names;
    }
    // Copies Korvex.fex here, loads it and runs discovery for it as ensureDiscovery would. The library
    // alone, not the bridge's shipped set: each test writes the descriptors it is about (Korvex.XML
    // among them) or leaves them out to see the fallback identities.
    HMODULE discover() const {
        // The bridge is copied into the folder so that it is loaded from there: its own
        // descriptor, Korvex.XML, is then looked for beside it, as the internal record's
        // descriptorPath shows.
        copy(L"Korvex.fex", L"Korvex.fex");
        HMODULE bridge = LoadLibraryW((path_ + L"Korvex.fex").c_str());
        // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function
        // that returns a value.
        EXPECT_NE(bridge, nullptr);
        runDiscovery(bridge, path_ + L"Korvex.fex");
        return bridge;
    }
    // GetModuleHandleW only finds a module already in this process and loads nothing, so this
    // tells whether discovery or the test loaded that file.
    bool isLoaded(const std::wstring& name) const { return GetModuleHandleW((path_ + name).c_str()) != nullptr; }

private:
    // Folders of earlier runs (their modules were loaded then, so they could not go at once).
    static void removeTree(const std::wstring& dir) {
        WIN32_FIND_DATAW entry;
        HANDLE h = FindFirstFileW((L"\\\\?\\" + dir + L"*").c_str(), &entry);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = entry.cFileName;
                if (name == L"." || name == L"..") continue;
                if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) removeTree(dir + name + L"\\");
                else DeleteFileW((L"\\\\?\\" + dir + name).c_str());
            } while (FindNextFileW(h, &entry));
            FindClose(h);
        }
        // RemoveDirectoryW succeeds only on an empty folder, which is why the contents go first.
        RemoveDirectoryW((L"\\\\?\\" + dir).c_str());
    }
    static void removeEarlierRuns(const std::wstring& stem) {
        // The search below returns bare names, so the parent (the temporary directory, up to the
        // stem's last backslash) is put back in front of each.
        const std::wstring parent = stem.substr(0, stem.find_last_of(L'\\') + 1);
        WIN32_FIND_DATAW entry;
        // Matches every entry whose name begins with the stem, such as bh_folder_1200 and
        // bh_folder_3388, whichever process made it.
        HANDLE h = FindFirstFileW((stem + L"*").c_str(), &entry);
        if (h == INVALID_HANDLE_VALUE) return;
        // Names are collected first and deleted only after FindClose, so no deletion happens while
        // the search is open.
        std::vector<std::wstring> dirs;
        do dirs.push_back(parent + entry.cFileName + L"\\");
        while (FindNextFileW(h, &entry));
        FindClose(h);
        for (const std::wstring& d : dirs) removeTree(d);
    }

    // Always ends in a backslash, so callers append file names directly.
    std::wstring path_;
};

std::vector<VDubModuleInstance*> fileModules() {
    // Skips the bridge's own record, the one with fromFile false, and keeps registry order.
    std::vector<VDubModuleInstance*> out;
    for (VDubModuleInstance* m : ModuleRegistry())
        if (m->fromFile) out.push_back(m);
    return out;
}

VDubModuleInstance* fileModule(const std::wstring& name) {
    // Returns the first match in registry order, so for a module that registers several filters
    // this is its first record.
    for (VDubModuleInstance* m : fileModules())
        if (nameOf(loadedPath(m->filterModule.hInstModule)) == name) return m;
    return nullptr;
}

// Every filter record of the module file `name`, in registry order.
std::vector<VDubModuleInstance*> filesNamed(const std::wstring& name) {
    std::vector<VDubModuleInstance*> out;
    for (VDubModuleInstance* m : fileModules())
        if (nameOf(loadedPath(m->filterModule.hInstModule)) == name) out.push_back(m);
    return out;
}

// What the bridge's diagnostic log holds (the program switches it on before discovery logs).
std::wstring logPath() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // Per process, like the folders, so tests run in separate processes never share a log.
    return std::wstring(temp) + L"bh_log_" + std::to_wstring(GetCurrentProcessId()) + L".txt";
}
void switchLogOn() {
    // A stale log from a reused process id is deleted so only this run's lines are read. The
    // variable must be set before discover() for discovery's lines to reach the file.
    DeleteFileW(logPath().c_str());
    ASSERT_TRUE(SetEnvironmentVariableW(kDiagnosticLogVariableW, logPath().c_str()));
}
std::string logText() {
    std::ifstream f(logPath().c_str(), std::ios::binary);
    // Reads the whole file in binary mode; a missing log gives an empty string and so no marked
    // lines.
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}
// The log's lines that carry `mark`, each from the mark on.
std::vector<std::string> markedLines(const std::string& log, const char* mark) {
    std::vector<std::string> lines;
    // Each search restarts one character past the last hit, so every occurrence yields an entry.
    // With the log "x\r\nM a\r\nM b" and mark "M", the result is "M a" and "M b".
    for (size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1)) {
        // A line ends at the first CR or LF after the mark; the last line may instead run to the
        // end of the file.
        const size_t end = log.find_first_of("\r\n", at);
        lines.push_back(log.substr(at, end == std::string::npos ? std::string::npos : end - at));
    }
    return lines;
}
std::string narrow(const std::wstring& w) {
    std::string n;
    // Characters from 0x80 up become '?'. The names used here are ASCII, so the narrowed text can
    // be compared with the log's bytes and used as trace text.
    for (wchar_t c : w) n.push_back(c < 0x80 ? char(c) : '?');
    return n;
}

int deinitCalls(const Folder& folder, const std::wstring& name) {
    HMODULE m = GetModuleHandleW((folder.path() + name).c_str());
    // Test modules export an int counter named deinitCalls; GetProcAddress gives its address,
    // which is read in place.
    auto* calls = m ? reinterpret_cast<int*>(reinterpret_cast<void*>(GetProcAddress(m, "deinitCalls"))) : nullptr;
    // Gives -1 when the module is not loaded or lacks the export, so an expected 0 also shows that
    // the library is still loaded.
    return calls ? *calls : -1;
}

// Traced in the descriptor test: the subguid becomes Film.vdf's GUID, and StudioUI becomes its
// uiVariant. The 8 Init bytes fill the start of the filter's 24 bytes of data: byte 4 is 0x64 and
// the rest are zero. Offset "0010" reads as hexadecimal, giving 16 for the third param.
const char* const kWorkedExample =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
    "<EffectDescriptor>\r\n"
    "<Property subguid=\"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0\">\r\n"
    "<Name>Old cinema</Name>\r\n"
    "</Property>\r\n"
    "<VDUB>\r\n"
    "<EditorVDUB type=\"StudioUI\"/>\r\n"
    "<Compatibility>\r\n"
    "<General OneInstance=\"no\" HighResOnly=\"no\" MFDSize=\"0\"/>\r\n"
    "<atParamChange ReadParams=\"yes\" StartProc=\"yes\" InitProc=\"no\"/>\r\n"
    "<ParamFrm>0</ParamFrm>\r\n"
    "<Init>00 00 00 00 64 00 00 00</Init>\r\n"
    "</Compatibility>\r\n"
    "<StudioUI>\r\n"
    "<Param id=\"1\" offset=\"0004\" rtfx_type=\"integer\" vdub_type=\"integer\" lrcorr=\"4\" hrcorr=\"1\"/>\r\n"
    "<Param id=\"2\" offset=\"0000\" rtfx_type=\"boolean\" vdub_type=\"byte\"/>\r\n"
    "<Param id=\"3\" offset=\"0010\" rtfx_type=\"double\" vdub_type=\"float\"/>\r\n"
    "</StudioUI>\r\n"
    "</VDUB>\r\n"
    "</EffectDescriptor>\r\n";

TEST(Discovery, FolderOfModulesOrderAndSkips) {
    Folder f(L"folder");
    // All of these are the same loadable module, so only the name decides. A.vdf, Film.vdf,
    // FILM2.VDF and x.Vdf are accepted whatever the extension's case; ".vdf", "a.vdf.bak" and
    // "a.vdfx" are never loaded.
    for (const wchar_t* name : {L"A.vdf", L"Film.vdf", L"FILM2.VDF", L"x.Vdf", L".vdf", L"a.vdf.bak", L"a.vdfx"})
        f.module(L"good", name);
    f.module(L"fails", L"B.vdf");
    f.module(L"throws", L"Throws.vdf");
    f.module(L"faults", L"Faults.vdf");
    f.module(L"noentry", L"NoEntry.vdf");
    f.module(L"twice", L"Twice.vdf");
    f.module(L"short", L"Short.vdf");
    // A directory and a text file with module names; neither may show up in the registry.
    f.directory(L"clips.vdf");
    f.write(L"junk.vdf", "not a library\r\n");
    HMODULE bridge = f.discover();

    const std::vector<VDubModuleInstance*>& registry = ModuleRegistry();
    ASSERT_FALSE(registry.empty());
    // The internal module first, without descriptor: fallback GUID and default settings.
    const VDubModuleInstance& internal = *registry[0];
    EXPECT_FALSE(internal.fromFile);
    EXPECT_EQ(internal.filterModule.hInstModule, bridge);
    EXPECT_EQ(internal.descriptorPath, f.path() + L"Korvex.XML");
    // The folder has no Korvex.XML, so the internal record keeps the fallback GUID and no guid
    // text.
    EXPECT_EQ(internal.effectGuid, kRgbAdjustFallbackGuid);
    EXPECT_TRUE(internal.descriptor.guidText.empty());
    const EffectSettings defaults;
    // Compares every byte of the settings block with a default-constructed one.
    EXPECT_EQ(std::memcmp(&internal.descriptor.settings, &defaults, sizeof defaults), 0);
    EXPECT_EQ(internal.definition.def.module, &internal.filterModule);

    // Then the filters of the loadable modules, in the order the directory search returns the modules
    // and each module registers its filters (Twice.vdf registers two).
    const std::vector<std::wstring> accepted = {L"A.vdf", L"Film.vdf",  L"FILM2.VDF",
                                                L"x.Vdf", L"Twice.vdf", L"Short.vdf"};
    std::vector<std::wstring> expected;
    // The expected order follows the directory search rather than a sort, because that order is
    // what discovery sees; Twice.vdf is entered twice for its two filters.
    for (const std::wstring& name : f.listing()) {
        if (std::find(accepted.begin(), accepted.end(), name) == accepted.end()) continue;
        expected.push_back(name);
        if (name == L"Twice.vdf") expected.push_back(name);
    }
    std::vector<std::wstring> found;
    // Index 0 is the internal record, so file records start at index 1.
    for (size_t i = 1; i < registry.size(); ++i)
        found.push_back(nameOf(loadedPath(registry[i]->filterModule.hInstModule)));
    EXPECT_EQ(found, expected);
    // Every record after the first comes from a file; only the internal one has fromFile false.
    ASSERT_EQ(fileModules().size(), registry.size() - 1);

    for (VDubModuleInstance* m : fileModules()) {
        const std::wstring name = nameOf(loadedPath(m->filterModule.hInstModule));
        SCOPED_TRACE(std::string(name.begin(), name.end()));
        // Each record's module link must lead, through next, to the first record of the same file,
        // as fileModule finds it.
        EXPECT_EQ(m->definition.def.module->next, reinterpret_cast<FilterModule*>(fileModule(name)))
            << "every filter of a module reaches its library through the module's first record";
        EXPECT_NE(m->filterModule.initProc, nullptr);
        if (m->definition.name == "First") continue;  // Twice.vdf's first filter: below
        // The descriptor path drops the three extension letters and appends XML, so "x.Vdf" gives
        // "x.XML" and "FILM2.VDF" gives "FILM2.XML" in the module's folder.
        EXPECT_EQ(m->descriptorPath, f.path() + name.substr(0, name.size() - 3) + L"XML");
        EXPECT_EQ(m->effectGuid, moduleFileGuid(name)) << "no descriptor: the name-based GUID";
    }
    ASSERT_NE(fileModule(L"A.vdf"), nullptr);
    EXPECT_EQ(fileModule(L"A.vdf")->definition.name, "Good filter");
    EXPECT_EQ(fileModule(L"A.vdf")->definition.desc, "Good filter v14/4") << "versions 14 and 4 passed";
    EXPECT_EQ(fileModule(L"A.vdf")->definition.def.inst_data_size, 24);
    EXPECT_EQ(fileModule(L"A.vdf")->moduleVersion, 17) << "what the module wrote back is kept";
    EXPECT_EQ(fileModule(L"A.vdf")->compatibleVersion, 9);
    // The two names differ only in letter case and a digit; distinct GUIDs show that the
    // name-based GUID tells them apart.
    EXPECT_NE(fileModule(L"Film.vdf")->effectGuid, fileModule(L"FILM2.VDF")->effectGuid);

    // A module registering two filters offers both: the last keeps the identity a module of one filter
    // has, the first is named after itself.
    const std::vector<VDubModuleInstance*> twice = filesNamed(L"Twice.vdf");
    ASSERT_EQ(twice.size(), 2u);
    EXPECT_EQ(twice[0]->definition.name, "First");
    EXPECT_EQ(twice[0]->definition.desc, "First filter");
    EXPECT_EQ(twice[0]->descriptorPath, f.path() + L"Twice.First.XML");
    EXPECT_EQ(twice[0]->effectGuid, moduleFilterGuid(L"Twice.vdf", "First"));
    EXPECT_EQ(twice[1]->definition.name, "Second");
    EXPECT_EQ(twice[1]->definition.desc, "Second filter");
    EXPECT_EQ(twice[1]->effectGuid, moduleFileGuid(L"Twice.vdf"));

    ASSERT_NE(fileModule(L"Short.vdf"), nullptr);
    const FilterDefinition& shortDef = fileModule(L"Short.vdf")->definition.def;
    // Short.vdf's definition keeps its run procedure and data size, while the later procedure
    // slots read as null.
    EXPECT_NE(shortDef.runProc, nullptr);
    EXPECT_EQ(shortDef.inst_data_size, 24);
    EXPECT_EQ(shortDef.stringProc2, nullptr);
    EXPECT_EQ(shortDef.serializeProc, nullptr);
    EXPECT_EQ(shortDef.deserializeProc, nullptr);
    EXPECT_EQ(shortDef.copyProc, nullptr);

    // Discarded libraries stay loaded; names that do not end in ".vdf" after more than four
    // characters are not touched.
    for (const wchar_t* name : {L"B.vdf", L"NoEntry.vdf", L"Throws.vdf", L"Faults.vdf"})
        EXPECT_TRUE(f.isLoaded(name)) << name;
    for (const wchar_t* name : {L".vdf", L"a.vdf.bak", L"a.vdfx"}) EXPECT_FALSE(f.isLoaded(name)) << name;

    // No module is deinitialised, not even when the bridge library goes away.
    FreeLibrary(bridge);
    for (const wchar_t* name : {L"A.vdf", L"B.vdf", L"Twice.vdf", L"Throws.vdf"})
        EXPECT_EQ(deinitCalls(f, name), 0) << name;
}

TEST(Discovery, DescriptorsGiveGuidsAndSettings) {
    Folder f(L"descriptors");
    // This descriptor gives the internal record its GUID, which registry[0] shows below.
    f.write(L"Korvex.XML",
            "<EffectDescriptor><Property subguid=\"11111111-2222-3333-4444-555555555555\"><n/>"
            "</Property></EffectDescriptor>");
    f.module(L"good", L"Film.vdf");
    f.write(L"Film.XML", kWorkedExample);
    f.module(L"good", L"Bad.vdf");
    // The subguid is readable, but the later valueless "type" attribute makes the whole descriptor
    // count as unreadable.
    f.write(L"Bad.XML",
            "<EffectDescriptor><Property subguid=\"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F9\"><n/>"
            "</Property><VDUB><EditorVDUB type/></VDUB></EffectDescriptor>");
    f.module(L"good", L"Odd.vdf");
    f.write(L"Odd.XML", "<EffectDescriptor><Property subguid=\"not-a-guid\"><n/></Property></EffectDescriptor>");
    f.module(L"good", L"Lower.vdf");
    // A lowercase subguid is accepted; formatGuid prints it in uppercase.
    f.write(L"Lower.XML",
            "<EffectDescriptor><Property subguid=\"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f1\"><n/>"
            "</Property></EffectDescriptor>");
    f.discover();

    const std::vector<VDubModuleInstance*>& registry = ModuleRegistry();
    ASSERT_EQ(registry.size(), 5u) << "internal, Film, Bad, Odd and Lower";
    EXPECT_EQ(formatGuid(registry[0]->effectGuid), L"{11111111-2222-3333-4444-555555555555}");

    const VDubModuleInstance* film = fileModule(L"Film.vdf");
    ASSERT_NE(film, nullptr);
    EXPECT_EQ(film->descriptorPath, f.path() + L"Film.XML");
    EXPECT_EQ(formatGuid(film->effectGuid), L"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}");
    EXPECT_EQ(film->descriptor.uiVariant, UIVariant::StudioUI);
    // The size 24 comes from the filter's own data size, not from the 8 Init bytes, which are
    // padded with zeros.
    ASSERT_EQ(film->descriptor.initialDataSize, 24);
    std::vector<uint8_t> data(film->descriptor.initialData.get(), film->descriptor.initialData.get() + 24);
    std::vector<uint8_t> expectedData(24, 0);
    expectedData[4] = 0x64;
    EXPECT_EQ(data, expectedData);
    ASSERT_EQ(film->descriptor.params.size(), 3u);
    // Offset "0010" read in hexadecimal is 16.
    EXPECT_EQ(film->descriptor.params[2].offset, 16);
    EXPECT_EQ(film->descriptor.params[0].lrcorr, 4);

    // A descriptor that cannot be read counts as absent, even the part read before the error.
    ASSERT_NE(fileModule(L"Bad.vdf"), nullptr);
    // The fallback file-name GUID is used even though the subguid itself was readable.
    EXPECT_EQ(fileModule(L"Bad.vdf")->effectGuid, moduleFileGuid(L"Bad.vdf"));
    EXPECT_TRUE(fileModule(L"Bad.vdf")->descriptor.guidText.empty());
    EXPECT_EQ(fileModule(L"Bad.vdf")->descriptorProblem, L"the attribute \"type\" has no value");
    ASSERT_NE(fileModule(L"Odd.vdf"), nullptr);
    // The raw text is kept, in braces, but since it is not a GUID, the effect falls back to the
    // file-name GUID.
    EXPECT_EQ(fileModule(L"Odd.vdf")->descriptor.guidText, L"{not-a-guid}");
    EXPECT_EQ(fileModule(L"Odd.vdf")->effectGuid, moduleFileGuid(L"Odd.vdf"));
    ASSERT_NE(fileModule(L"Lower.vdf"), nullptr);
    EXPECT_EQ(formatGuid(fileModule(L"Lower.vdf")->effectGuid), L"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F1}");
}

TEST(Discovery, InternalDescriptorErrorKeepsTheInternalFilterWithItsDefaults) {
    Folder f(L"internalerror");
    // The subguid attribute has no value, so this descriptor cannot be read.
    f.write(L"Korvex.XML", "<EffectDescriptor><Property subguid><n/></Property></EffectDescriptor>");
    f.module(L"good", L"A.vdf");
    f.discover();
    ASSERT_EQ(ModuleRegistry().size(), 2u);
    const VDubModuleInstance& internal = *ModuleRegistry()[0];
    EXPECT_FALSE(internal.fromFile);
    // The internal record keeps its name "_" and its fallback GUID; only descriptorProblem records
    // the error.
    EXPECT_EQ(internal.definition.name, "_");
    EXPECT_EQ(internal.effectGuid, kRgbAdjustFallbackGuid);
    EXPECT_EQ(internal.descriptorProblem, L"the attribute \"subguid\" has no value");
    EXPECT_TRUE(internal.writesSourceAlpha) << "from its row of the bridge's own filters";
    // The file module after it is still discovered and registered.
    EXPECT_TRUE(ModuleRegistry()[1]->fromFile);
    EXPECT_EQ(nameOf(loadedPath(ModuleRegistry()[1]->filterModule.hInstModule)), L"A.vdf");
}

// A module of three filters: each offered with an identity of its own, the last with the one a
// module of one filter has; each may have a descriptor of its own.
TEST(Discovery, EveryFilterOfAModuleIsOffered) {
    Folder f(L"three");
    // habit_three.vdf registers Habit invert, Habit swap and Habit grey, in that order, as the
    // expected table shows.
    f.copy(L"habits\\habit_three.vdf", L"Three.vdf");
    f.write(L"Three.XML",
            "<EffectDescriptor><Property subguid=\"33333333-0000-4000-8000-000000000003\"><n/>"
            "</Property></EffectDescriptor>");
    // The middle filter's own descriptor, named after the module stem and the filter name. Its
    // Init has 13 bytes.
    f.write(L"Three.Habit swap.XML",
            "<EffectDescriptor><Property subguid=\"33333333-0000-4000-8000-000000000002\"><n/></Property><VDUB>"
            "<EditorVDUB type=\"StudioUI\"/><Compatibility><Init>01 02 03 04 05 06 07 08 09 0A 0B 0C 0D</Init>"
            "</Compatibility></VDUB></EffectDescriptor>");
    f.discover();
    const std::vector<VDubModuleInstance*> three = filesNamed(L"Three.vdf");
    ASSERT_EQ(three.size(), 3u);
    const struct {
        const char* name;
        int32_t dataSize;
        std::wstring descriptor;
        FxGuid guid;
    } expected[] = {
        {"Habit invert", 4, L"Three.Habit invert.XML", moduleFilterGuid(L"Three.vdf", "Habit invert")},
        {"Habit swap", 12, L"Three.Habit swap.XML", {0x33333333, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 2}}},
        {"Habit grey", 40, L"Three.XML", {0x33333333, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 3}}},
    };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].name);
        const VDubModuleInstance& m = *three[i];
        EXPECT_EQ(m.definition.name, expected[i].name);
        EXPECT_EQ(m.definition.def.inst_data_size, expected[i].dataSize);
        EXPECT_EQ(m.descriptorPath, f.path() + expected[i].descriptor);
        EXPECT_EQ(m.effectGuid, expected[i].guid);
        // All three records share the first record's filterModule.
        EXPECT_EQ(m.definition.def.module, &three[0]->filterModule);
        EXPECT_TRUE(m.fromFile);
        EXPECT_TRUE(m.descriptorProblem.empty());
    }
    EXPECT_EQ(three[1]->descriptor.uiVariant, UIVariant::StudioUI);
    ASSERT_EQ(three[1]->descriptor.initialDataSize, 12) << "Init sized by that filter's own data";
    // Init gives 13 bytes but only 12 are kept: index 11 holds 0x0C, and the 13th byte, 0x0D, is
    // dropped.
    EXPECT_EQ(three[1]->descriptor.initialData[11], 0x0C);
    // Habit invert has no descriptor, so its uiVariant is the default CustomUI.
    EXPECT_EQ(three[0]->descriptor.uiVariant, UIVariant::CustomUI);
    EXPECT_NE(three[0]->effectGuid, moduleFileGuid(L"Three.vdf"));
}

// Descriptors that cannot be read, each beside a module of its own: the module is offered as without
// a descriptor (default settings, the GUID of its file name), and one line of the bridge's log names
// the file and the reason. A module built for a newer interface is offered and noted.
TEST(Discovery, DamagedDescriptorsAndNewerModulesAreOfferedAndReported) {
    // Must come before discovery, so that discovery's lines go to this test's log.
    switchLogOn();
    Folder f(L"damaged");
    const std::string property =
        "<EffectDescriptor><Property subguid=\"44444444-0000-4000-8000-000000000001\"><n/>"
        "</Property>";
    // A complete descriptor. Cut and Large are built from it, so only the truncation or the size
    // makes them fail.
    const std::string good = property +
                             "<VDUB><EditorVDUB type=\"StudioUI\"/><Compatibility><SnglInst>1</SnglInst>"
                             "</Compatibility></VDUB></EffectDescriptor>";
    const struct {
        const wchar_t* module;
        std::string text;  // the descriptor's bytes; empty with `folder`
        bool folder;       // a folder by the descriptor's name
        const char* reason;
    } cases[] = {
        {L"Empty", "", false, "it is empty"},
        {L"Blank", "\r\n \r\n", false, "it is empty"},
        {L"Garbage", std::string("\xFF\xFE<\0E\0f\0f\0", 10), false, "it has no complete EffectDescriptor element"},
        {L"Cut", good.substr(0, good.size() - 7), false, "it has no complete EffectDescriptor element"},
        {L"Attribute", property + "<VDUB><EditorVDUB type/></VDUB></EffectDescriptor>", false,
         "the attribute \"type\" has no value"},
        {L"Folder", "", true, "it cannot be opened"},
        {L"Large", good + std::string(kMaxDescriptorBytes, '\n'), false, "it is larger than 1 MiB"},
        {L"BadGuid",
         "<EffectDescriptor><Property subguid=\"4444-not-a-guid\"><n/></Property><VDUB><Compatibility>"
         "<SnglInst>1</SnglInst></Compatibility></VDUB></EffectDescriptor>",
         false, "\"{4444-not-a-guid}\" in its Property element is not a GUID"},
    };
    for (const auto& c : cases) {
        f.module(L"good", std::wstring(c.module) + L".vdf");
        if (c.folder) f.directory(std::wstring(c.module) + L".XML");
        else f.write(std::wstring(c.module) + L".XML", c.text);
    }
    f.copy(L"habits\\habit_newer.vdf", L"Newer.vdf");
    f.copy(L"habits\\habit_future.vdf", L"Future.vdf");
    f.discover();

    // The log is read once after discovery; each case's line is then found by its prefix.
    const std::vector<std::string> errors = markedLines(logText(), kDescriptorErrorMark);
    for (const auto& c : cases) {
        const std::wstring file = std::wstring(c.module) + L".vdf";
        SCOPED_TRACE(narrow(file));
        const VDubModuleInstance* m = fileModule(file);
        ASSERT_NE(m, nullptr) << "offered all the same";
        EXPECT_EQ(m->effectGuid, moduleFileGuid(file));
        const bool guidOnly = std::wstring(c.module) == L"BadGuid";
        // SnglInst 1 sets OneInstance. Only BadGuid's descriptor is otherwise valid, so only its
        // settings survive while its GUID falls back; Cut and Large lose theirs.
        EXPECT_EQ(m->descriptor.settings.OneInstance, guidOnly ? 1 : 0)
            << "settings kept only when just the GUID is bad";
        EXPECT_EQ(m->descriptor.uiVariant, UIVariant::CustomUI);
        const std::string descriptor = narrow(std::wstring(c.module) + L".XML");
        const auto line = std::find_if(errors.begin(), errors.end(), [&](const std::string& l) {
            // rfind from position 0 checks that the line starts with the mark followed by the
            // descriptor's name.
            return l.rfind(kDescriptorErrorMark + descriptor, 0) == 0;
        });
        ASSERT_NE(line, errors.end()) << "no error line names " << descriptor;
        EXPECT_NE(line->find(c.reason), std::string::npos) << *line;
        EXPECT_NE(line->find("\"Good filter\" is offered"), std::string::npos) << *line;
        // The line ends with " - " and the descriptor's full path.
        EXPECT_NE(line->find(" - " + narrow(f.path()) + descriptor), std::string::npos) << "the whole path: " << *line;
    }
    // Newer.vdf and Future.vdf have no descriptors, so every descriptor error line belongs to one
    // of the cases.
    EXPECT_EQ(errors.size(), std::size(cases)) << "one line each";

    // A module that needs version 12 is served; one that needs 15 is refused with a note.
    ASSERT_NE(fileModule(L"Newer.vdf"), nullptr);
    // Newer.vdf needs version 12, which lies within the 4 to 14 the bridge speaks.
    EXPECT_EQ(fileModule(L"Newer.vdf")->compatibleVersion, 12);
    EXPECT_EQ(fileModule(L"Newer.vdf")->moduleVersion, 14);
    EXPECT_EQ(fileModule(L"Future.vdf"), nullptr);
    const std::vector<std::string> notes = markedLines(logText(), kPluginNoteMark);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0], std::string(kPluginNoteMark) +
                            "Future.vdf needs version 15 of the filter interface or later; this bridge speaks versions 4 to 14: its "
              "filters are not offered");
}

// Two descriptors naming one GUID: an editor could not tell the two effects apart, so the filter
// found first keeps it and the other is not offered, with one line that names both.
TEST(Discovery, AGuidGivenTwiceIsOfferedOnce) {
    switchLogOn();
    Folder f(L"twice");
    const char* descriptor =
        "<EffectDescriptor><Property subguid=\"55555555-0000-4000-8000-000000000001\"><n/></Property>"
        "</EffectDescriptor>";
    // Both modules get the same descriptor text and so the same GUID.
    for (const wchar_t* name : {L"First", L"Second"}) {
        f.module(L"good", std::wstring(name) + L".vdf");
        f.write(std::wstring(name) + L".XML", descriptor);
    }
    // Third.vdf has no descriptor; it keeps its file-name GUID and is offered.
    f.module(L"good", L"Third.vdf");
    f.discover();

    const VDubModuleInstance* first = fileModule(L"First.vdf");
    const VDubModuleInstance* second = fileModule(L"Second.vdf");
    ASSERT_TRUE(first && second);
    // Which of the two is found first depends on the directory search, so the test asks the
    // registry rather than assuming First.vdf.
    const bool firstFoundFirst = std::find(ModuleRegistry().begin(), ModuleRegistry().end(), first) <
                                 std::find(ModuleRegistry().begin(), ModuleRegistry().end(), second);
    const VDubModuleInstance* kept = firstFoundFirst ? first : second;
    const VDubModuleInstance* refused = firstFoundFirst ? second : first;
    EXPECT_TRUE(kept->offered);
    EXPECT_FALSE(refused->offered);
    EXPECT_EQ(refused->effectGuid, kept->effectGuid) << "its record keeps what its descriptor says";
    EXPECT_TRUE(fileModule(L"Third.vdf")->offered);
    EXPECT_TRUE(ModuleRegistry()[0]->offered) << "the bridge's own filter";

    const std::vector<std::string> errors = markedLines(logText(), kDescriptorErrorMark);
    ASSERT_EQ(errors.size(), 1u);
    const std::string refusedXml = firstFoundFirst ? "Second.XML" : "First.XML";
    // rfind from position 0 makes this a starts-with check on the refused descriptor's name and
    // the whole message.
    EXPECT_EQ(errors[0].rfind(kDescriptorErrorMark + refusedXml +
                                  ": the GUID {55555555-0000-4000-8000-000000000001} "
                                  "is \"Good filter\"'s already; \"Good filter\" is not "
                                  "offered",
                              0),
              0u)
        << errors[0];
}

TEST(Discovery, PathsBeyondTheClassicLimitAreSkipped) {
    Folder f(L"long");
    // A module path of 259 characters fits (with its terminator); one of 260 does not.
    const size_t room = 259 - f.path().size();
    ASSERT_GT(room, 10u);
    const std::wstring fits = std::wstring(room - 4, L'F') + L".vdf";
    const std::wstring tooLong = std::wstring(room - 3, L'L') + L".vdf";
    f.module(L"good", fits);
    f.module(L"good", tooLong);
    f.module(L"good", L"A.vdf");
    f.discover();
    std::vector<std::wstring> names;
    for (VDubModuleInstance* m : fileModules()) names.push_back(nameOf(loadedPath(m->filterModule.hInstModule)));
    // Sorted, because the directory order is not what this test is about.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"A.vdf", fits}));
    // XML replaces vdf at equal length, so the descriptor path is also 259 characters.
    EXPECT_EQ(fileModule(fits)->descriptorPath.size(), 259u);
}

TEST(Discovery, BridgeExportsDiscoverOnceOnTheirFirstCall) {
    Folder f(L"exports");
    f.module(L"good", L"A.vdf");
    // Copied but not discovered: here discovery must come only from an export call.
    f.copy(L"Korvex.fex", L"Korvex.fex");
    const std::wstring bridgePath = f.path() + L"Korvex.fex";

    // Loading and unloading the bridge runs no discovery.
    HMODULE bridge = LoadLibraryW(bridgePath.c_str());
    ASSERT_NE(bridge, nullptr);
    EXPECT_FALSE(f.isLoaded(L"A.vdf"));
    FreeLibrary(bridge);
    EXPECT_FALSE(f.isLoaded(L"A.vdf"));

    bridge = LoadLibraryW(bridgePath.c_str());
    ASSERT_NE(bridge, nullptr);
    using CreateEffect = IFxEffect*(FXCALL*)(const FxGuid*);
    // A 32-bit stdcall export carries a leading underscore and its 4 bytes of arguments in its
    // name; other builds export the plain name.
    auto create = reinterpret_cast<CreateEffect>(reinterpret_cast<void*>(GetProcAddress(bridge, "_createEffect@4")));
    if (create == nullptr)
        create = reinterpret_cast<CreateEffect>(reinterpret_cast<void*>(GetProcAddress(bridge, "createEffect")));
    ASSERT_NE(create, nullptr);
    // A GUID that no record carries; the call is made only to trigger discovery, so it returns
    // null.
    const FxGuid unknown{};
    EXPECT_EQ(create(&unknown), nullptr);
    EXPECT_TRUE(f.isLoaded(L"A.vdf")) << "the first export call discovered the folder";
    HMODULE a = GetModuleHandleW((f.path() + L"A.vdf").c_str());
    EXPECT_EQ(create(&unknown), nullptr);
    // The same handle after the second call shows that no second discovery reloaded the module.
    EXPECT_EQ(GetModuleHandleW((f.path() + L"A.vdf").c_str()), a);
    FreeLibrary(bridge);
    // A.vdf is still loaded after the bridge goes, and its deinit was never called.
    EXPECT_EQ(deinitCalls(f, L"A.vdf"), 0);
}

}  // namespace
