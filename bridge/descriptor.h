#pragma once
// Reading a module's XML descriptor into its record: the file's bytes, the walk, and the callbacks
// that give the elements their meaning (effect GUID, variant, policies and options, initial data,
// parameter mappings).
#include <cstdint>
#include <string>

#include "bridge/descriptor_xml.h"
#include "bridge/module_registry.h"

// Larger descriptor files are not read (the module keeps its defaults).
inline constexpr size_t kMaxDescriptorBytes = 1u << 20;

// How a descriptor file was read.
struct DescriptorReading {
    enum class Status {
        Read,        // the descriptor was read; the record holds what it says
        Absent,      // there is no such file: the record keeps the defaults
        Unreadable,  // the file is there but cannot be read: the record keeps the defaults
    };
    Status status = Status::Absent;
    std::wstring problem;  // Unreadable: why, as a clause ("it is empty")
};

// Reads the file named by the record's descriptorPath into its descriptor. A descriptor that cannot
// be read whole counts as absent: whatever was read of it is dropped, the record keeps the defaults,
// and the result (also kept in the record's descriptorProblem) says why. That is a file that
// exists but cannot be opened or read, is larger than kMaxDescriptorBytes, is empty, has no
// complete EffectDescriptor element, or has an attribute whose value cannot be read; memory running
// out while it is read counts the same. Nothing is thrown.
DescriptorReading readDescriptor(VDubModuleInstance& module);

// The descriptor text of a file's bytes: each byte one character of the same code, CR LF read as LF.
std::wstring descriptorText(const std::string& bytes);

// Walks a descriptor text into the record (the reading itself, without the file). True when an
// EffectDescriptor element was read. Errors of the reading (an attribute name at the very end of its
// attribute text, memory exhaustion) are thrown.
bool parseDescriptor(VDubModuleInstance& module, const std::wstring& text);

// The integer of a text: leading white space, an optional sign, decimal digits up to the first
// other character; 0 without digits; held within the 32-bit range.
int32_t descriptorInteger(const std::wstring& text);

// Gives the descriptor's elements their meaning, with a reading state per section.
class DescriptorCallbacks final : public XmlCallbacks {
public:
    enum class State { Outside, InDescriptor, InVdub, InCompatibility, InStudioUI, InLiquidUI };

    void bind(VDubModuleInstance* module) {
        module_ = module;
        state_ = State::Outside;
        rootRead_ = false;
    }
    State state() const { return state_; }
    bool rootRead() const { return rootRead_; }  // an EffectDescriptor element was reported

    void foundNode(const std::wstring& name, const std::wstring& attributes) override;
    void foundElement(const std::wstring& name, const std::wstring& value, const std::wstring& attributes) override;
    void endNode(const std::wstring& name, const std::wstring& attributes) override;

private:
    void setting(const std::wstring& name, const std::wstring& value, const std::wstring& attributes);
    void initialData(const std::wstring& value);
    void param(const std::wstring& attributes);

    VDubModuleInstance* module_ = nullptr;
    State state_ = State::Outside;
    bool rootRead_ = false;
};
