// PeImage.cpp - export and import tables and COFF symbols of a loaded module.
#include "PeImage.h"

#include <stdio.h>
#include <string.h>

#include <set>

namespace {

const BYTE* Base(HMODULE hModule)
{
	return reinterpret_cast<const BYTE*>(hModule);
}

const IMAGE_NT_HEADERS64* NtHeaders(HMODULE hModule)
{
	const IMAGE_DOS_HEADER* pDos = reinterpret_cast<const IMAGE_DOS_HEADER*>(hModule);
	return reinterpret_cast<const IMAGE_NT_HEADERS64*>(Base(hModule) + pDos->e_lfanew);
}

const IMAGE_DATA_DIRECTORY& Directory(HMODULE hModule, int nEntry)
{
	return NtHeaders(hModule)->OptionalHeader.DataDirectory[nEntry];
}

template<typename T>
const T* At(HMODULE hModule, DWORD nRva)
{
	return reinterpret_cast<const T*>(Base(hModule) + nRva);
}

// Calls fn(name, pointer to the import address table entry) for every import by
// name from pszDll.
template<typename Fn>
void ForEachImport(HMODULE hModule, const char* pszDll, Fn fn)
{
	const IMAGE_DATA_DIRECTORY& dir = Directory(hModule, IMAGE_DIRECTORY_ENTRY_IMPORT);
	if (dir.VirtualAddress == 0)
		return;
	for (const IMAGE_IMPORT_DESCRIPTOR* pDesc = At<IMAGE_IMPORT_DESCRIPTOR>(hModule, dir.VirtualAddress);
	     pDesc->Name != 0; pDesc++)
	{
		if (_stricmp(At<char>(hModule, pDesc->Name), pszDll) != 0)
			continue;
		const IMAGE_THUNK_DATA64* pNames = At<IMAGE_THUNK_DATA64>(hModule, pDesc->OriginalFirstThunk);
		IMAGE_THUNK_DATA64* pAddresses = const_cast<IMAGE_THUNK_DATA64*>(At<IMAGE_THUNK_DATA64>(hModule, pDesc->FirstThunk));
		for (; pNames->u1.AddressOfData != 0; pNames++, pAddresses++)
		{
			if (IMAGE_SNAP_BY_ORDINAL64(pNames->u1.Ordinal))
				fn(std::string("#") + std::to_string(IMAGE_ORDINAL64(pNames->u1.Ordinal)), pAddresses);
			else
				fn(std::string(At<IMAGE_IMPORT_BY_NAME>(hModule, DWORD(pNames->u1.AddressOfData))->Name), pAddresses);
		}
	}
}

} // namespace

ExportTable ReadExports(HMODULE hModule)
{
	ExportTable table = { 0, {}, 0 };
	const IMAGE_DATA_DIRECTORY& dir = Directory(hModule, IMAGE_DIRECTORY_ENTRY_EXPORT);
	if (dir.VirtualAddress == 0)
		return table;
	const IMAGE_EXPORT_DIRECTORY* pExports = At<IMAGE_EXPORT_DIRECTORY>(hModule, dir.VirtualAddress);
	const DWORD* pNames = At<DWORD>(hModule, pExports->AddressOfNames);
	const WORD* pOrdinals = At<WORD>(hModule, pExports->AddressOfNameOrdinals);
	std::set<WORD> named;
	table.nFunctions = pExports->NumberOfFunctions;
	for (DWORD i = 0; i < pExports->NumberOfNames; i++)
	{
		table.names.push_back(At<char>(hModule, pNames[i]));
		named.insert(pOrdinals[i]);
	}
	table.nNamedFunctions = DWORD(named.size());
	return table;
}

std::vector<std::string> ReadImports(HMODULE hModule, const char* pszDll)
{
	std::vector<std::string> names;
	ForEachImport(hModule, pszDll, [&](const std::string& name, IMAGE_THUNK_DATA64*) { names.push_back(name); });
	return names;
}

void* RedirectImport(HMODULE hModule, const char* pszDll, const char* pszFunction, void* pfnNew)
{
	void* pfnOld = NULL;
	ForEachImport(hModule, pszDll, [&](const std::string& name, IMAGE_THUNK_DATA64* pEntry) {
		if (name != pszFunction)
			return;
		DWORD dwProtect = 0;
		::VirtualProtect(pEntry, sizeof(*pEntry), PAGE_READWRITE, &dwProtect);
		pfnOld = reinterpret_cast<void*>(pEntry->u1.Function);
		pEntry->u1.Function = reinterpret_cast<ULONGLONG>(pfnNew);
		::VirtualProtect(pEntry, sizeof(*pEntry), dwProtect, &dwProtect);
	});
	return pfnOld;
}

void* FindSymbol(HMODULE hModule, const char* pszSymbol)
{
	char szPath[MAX_PATH] = "";
	::GetModuleFileNameA(hModule, szPath, MAX_PATH);
	FILE* pFile = fopen(szPath, "rb");
	if (pFile == NULL)
		return NULL;
	std::vector<BYTE> file;
	BYTE abyChunk[65536];
	for (size_t n; (n = fread(abyChunk, 1, sizeof(abyChunk), pFile)) > 0;)
		file.insert(file.end(), abyChunk, abyChunk + n);
	fclose(pFile);

	const IMAGE_DOS_HEADER* pDos = reinterpret_cast<const IMAGE_DOS_HEADER*>(file.data());
	const IMAGE_NT_HEADERS64* pNt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(file.data() + pDos->e_lfanew);
	const IMAGE_FILE_HEADER& header = pNt->FileHeader;
	if (header.PointerToSymbolTable == 0)
		return NULL;
	const IMAGE_SECTION_HEADER* pSections = IMAGE_FIRST_SECTION(pNt);
	const BYTE* pSymbols = file.data() + header.PointerToSymbolTable;
	const char* pStrings = reinterpret_cast<const char*>(pSymbols + header.NumberOfSymbols * IMAGE_SIZEOF_SYMBOL);

	for (DWORD i = 0; i < header.NumberOfSymbols; i++)
	{
		const IMAGE_SYMBOL* pSymbol = reinterpret_cast<const IMAGE_SYMBOL*>(pSymbols + i * IMAGE_SIZEOF_SYMBOL);
		char szName[9] = "";
		const char* pszName = szName;
		if (pSymbol->N.Name.Short != 0)
			memcpy(szName, pSymbol->N.ShortName, 8);
		else
			pszName = pStrings + pSymbol->N.Name.Long;
		if (strcmp(pszName, pszSymbol) == 0 && pSymbol->SectionNumber > 0
		    && pSymbol->SectionNumber <= header.NumberOfSections)
		{
			return const_cast<BYTE*>(Base(hModule)) + pSections[pSymbol->SectionNumber - 1].VirtualAddress
			     + pSymbol->Value;
		}
		i += pSymbol->NumberOfAuxSymbols;
	}
	return NULL;
}
