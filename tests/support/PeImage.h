// PeImage.h - reading a loaded module's export and import tables and its COFF
// symbols, and redirecting its imports.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct ExportTable
{
	DWORD nFunctions;               // entries of the export address table
	std::vector<std::string> names; // the named entries
	DWORD nNamedFunctions;          // distinct entries that have a name
};

ExportTable ReadExports(HMODULE hModule);

// The names that hModule imports from the module named pszDll (case-insensitive).
std::vector<std::string> ReadImports(HMODULE hModule, const char* pszDll);

// Points hModule's import of pszFunction from pszDll at pfnNew; returns the old
// target, or NULL when the module has no such import.
void* RedirectImport(HMODULE hModule, const char* pszDll, const char* pszFunction, void* pfnNew);

// The address of a symbol of hModule, found in the COFF symbol table of its file;
// NULL when the file has no such symbol.
void* FindSymbol(HMODULE hModule, const char* pszSymbol);
