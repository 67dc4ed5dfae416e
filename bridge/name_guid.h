#pragma once
// Name-based GUIDs (version 5: SHA-1 of a namespace GUID and a name), so that a module without an
// effect GUID of its own still gets the same identity in every run and every installation.
#include <cstdint>
#include <string>

#include "foundation/guid.h"

// The version-5 GUID of `name` (as bytes) under `ns`.
FxGuid nameBasedGuid(const FxGuid& ns, const std::string& name);

// The namespace of file-module GUIDs, and the GUID of a module file: its name (without folder)
// lower-cased in ASCII and Latin-1, as UTF-8, under that namespace.
extern const FxGuid kModuleFileNamespace;
FxGuid moduleFileGuid(const std::wstring& fileName);
