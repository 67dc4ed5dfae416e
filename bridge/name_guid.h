#pragma once
// Name-based GUIDs (version 5: SHA-1 of a namespace GUID and a name), so that a module without an
// effect GUID of its own still gets the same identity in every run and every installation.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/guid.h"

// The version-5 GUID of `name` (as bytes) under `ns`.
FxGuid nameBasedGuid(const FxGuid& ns, const std::string& name);

// The namespace of file-module GUIDs, and the GUID of a module file: its name (without folder)
// lower-cased in ASCII and Latin-1, as UTF-8, under that namespace.
extern const FxGuid kModuleFileNamespace;
FxGuid moduleFileGuid(const std::wstring& fileName);

// A filter of a module that registers several: the GUID of all but the last it registers (the last
// keeps the module's), from the module's file name (as above) and the filter's key (filterKey), as
// the bytes "file|key" under a namespace of their own.
extern const FxGuid kModuleFilterNamespace;
FxGuid moduleFilterGuid(const std::wstring& fileName, const std::string& filterKey);

// What tells a module's filters apart: the filter's name as the module wrote it, and for the k-th
// filter of one module with the same name (k from 2) that name followed by "#k". `earlierNames` are
// the names of the module's filters registered before it.
std::string filterKey(const std::string& name, const std::vector<std::string>& earlierNames);
