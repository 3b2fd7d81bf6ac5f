// The built program's resources and import table, read from its file as the
// system maps it: the two dialog templates, the strings, the combo-box items, the
// dialog layout record, the icons and their pictures, the languages, the manifest,
// the version record, and what the program imports from the card access library.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PeImage.h"

namespace {

const WORD LANG_PRC = 0x0804;     // Chinese (PRC)
const WORD LANG_US = 0x0409;      // English (United States)
const WORD RT_DLGINIT_TYPE = 240; // the framework's dialog initialisation data
const WORD STRING_APP_TITLE = 0xE000; // the framework's application title

std::wstring ProgramPath()
{
	wchar_t szPath[MAX_PATH] = L"";
	::GetModuleFileNameW(NULL, szPath, MAX_PATH);
	std::wstring path(szPath);
	return path.substr(0, path.find_last_of(L"\\/") + 1) + L"QVRDeviceSample.exe";
}

// The program mapped as an image for its resources, without running or binding it.
HMODULE Program()
{
	static HMODULE s_hModule = ::LoadLibraryExW(ProgramPath().c_str(), NULL,
		LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
	return s_hModule;
}

// The data of one resource in one language; empty when there is none.
struct Resource
{
	bool bFound = false;
	std::vector<BYTE> data;
};

Resource Find(LPCSTR pszType, LPCSTR pszName, WORD nLanguage)
{
	Resource res;
	HRSRC hInfo = ::FindResourceExA(Program(), pszType, pszName, nLanguage);
	if (hInfo == NULL)
		return res;
	const BYTE* p = static_cast<const BYTE*>(::LockResource(::LoadResource(Program(), hInfo)));
	if (p == NULL)
		return res;
	res.bFound = true;
	res.data.assign(p, p + ::SizeofResource(Program(), hInfo));
	return res;
}

// A name or a number, as resource directories and templates hold them.
struct NameOrNumber
{
	bool bNumber = false;
	WORD nNumber = 0;
	std::wstring name;

	static NameOrNumber Number(WORD n) { NameOrNumber x; x.bNumber = true; x.nNumber = n; return x; }
	static NameOrNumber Name(const std::wstring& s) { NameOrNumber x; x.name = s; return x; }
	bool operator==(const NameOrNumber& other) const
	{
		return bNumber == other.bNumber && nNumber == other.nNumber && name == other.name;
	}
};

std::ostream& operator<<(std::ostream& os, const NameOrNumber& x)
{
	if (x.bNumber)
		return os << "#" << x.nNumber;
	return os << testing::PrintToString(x.name);
}

//////////////////////////////////////////////////////////////////////////////
// Dialog templates, plain and extended

// Reads the words of a template, stopping (and marking it) at its end.
class TemplateReader
{
public:
	explicit TemplateReader(const std::vector<BYTE>& data) : m_data(data) {}

	bool Ok() const { return m_bOk; }
	WORD Word() { return WORD(Bytes(2)); }
	DWORD Dword() { return DWORD(Bytes(4)); }
	BYTE Byte() { return BYTE(Bytes(1)); }
	short Short() { return short(Word()); }
	void AlignToDword() { m_nPos = (m_nPos + 3) & ~size_t(3); }

	std::wstring String()
	{
		std::wstring s;
		for (WORD ch; m_bOk && (ch = Word()) != 0;)
			s += wchar_t(ch);
		return s;
	}

	// 0: none (an empty name); 0xFFFF: a number follows; else a string.
	NameOrNumber NameOrNumberField()
	{
		const WORD nFirst = Word();
		if (nFirst == 0xFFFF)
			return NameOrNumber::Number(Word());
		if (nFirst == 0)
			return NameOrNumber::Name(L"");
		return NameOrNumber::Name(wchar_t(nFirst) + String());
	}

private:
	unsigned long Bytes(size_t n)
	{
		if (m_nPos + n > m_data.size())
		{
			m_bOk = false;
			m_nPos = m_data.size();
			return 0;
		}
		unsigned long nValue = 0;
		for (size_t i = 0; i < n; i++)
			nValue |= static_cast<unsigned long>(m_data[m_nPos + i]) << (8 * i);
		m_nPos += n;
		return nValue;
	}

	const std::vector<BYTE>& m_data;
	size_t m_nPos = 0;
	bool m_bOk = true;
};

struct DialogControl
{
	DWORD nHelpId = 0;
	DWORD dwExStyle = 0;
	DWORD dwStyle = 0;
	int x = 0, y = 0, cx = 0, cy = 0;
	int nId = 0;               // -1 for a control without a number
	std::wstring className;    // the standard classes by their usual names
	NameOrNumber text;         // a resource number for an icon static
	WORD nCreationBytes = 0;
};

struct DialogTemplate
{
	bool bParsed = false;
	bool bExtended = false;
	DWORD nHelpId = 0;
	DWORD dwExStyle = 0;
	DWORD dwStyle = 0;
	int x = 0, y = 0, cx = 0, cy = 0;
	NameOrNumber menu;
	NameOrNumber windowClass;
	std::wstring caption;
	WORD nPointSize = 0;
	WORD nWeight = 0;
	BYTE bItalic = 0;
	BYTE nCharSet = 0;
	std::wstring fontName;
	std::vector<DialogControl> controls;
};

// The standard classes are stored by number (0x80 to 0x85) or by name.
std::wstring ClassName(const NameOrNumber& cls)
{
	static const wchar_t* const s_names[] = { L"Button", L"Edit", L"Static", L"ListBox", L"ScrollBar", L"ComboBox" };
	if (cls.bNumber)
		return cls.nNumber >= 0x80 && cls.nNumber <= 0x85 ? s_names[cls.nNumber - 0x80] : L"#" + std::to_wstring(cls.nNumber);
	for (const wchar_t* pszName : s_names)
		if (_wcsicmp(pszName, cls.name.c_str()) == 0)
			return pszName;
	return cls.name;
}

DialogTemplate ParseDialog(const std::vector<BYTE>& data)
{
	DialogTemplate dlg;
	TemplateReader r(data);
	const WORD nVersion = r.Word();
	const WORD nSignature = r.Word();
	dlg.bExtended = nVersion == 1 && nSignature == 0xFFFF;
	WORD nControls = 0;
	if (dlg.bExtended)
	{
		dlg.nHelpId = r.Dword();
		dlg.dwExStyle = r.Dword();
		dlg.dwStyle = r.Dword();
	}
	else
	{
		dlg.dwStyle = DWORD(nVersion) | DWORD(nSignature) << 16;
		dlg.dwExStyle = r.Dword();
	}
	nControls = r.Word();
	dlg.x = r.Short();
	dlg.y = r.Short();
	dlg.cx = r.Short();
	dlg.cy = r.Short();
	dlg.menu = r.NameOrNumberField();
	dlg.windowClass = r.NameOrNumberField();
	dlg.caption = r.String();
	if (dlg.dwStyle & DS_SETFONT)
	{
		dlg.nPointSize = r.Word();
		if (dlg.bExtended)
		{
			dlg.nWeight = r.Word();
			dlg.bItalic = r.Byte();
			dlg.nCharSet = r.Byte();
		}
		dlg.fontName = r.String();
	}
	for (WORD i = 0; i < nControls && r.Ok(); i++)
	{
		DialogControl ctl;
		r.AlignToDword();
		if (dlg.bExtended)
		{
			ctl.nHelpId = r.Dword();
			ctl.dwExStyle = r.Dword();
			ctl.dwStyle = r.Dword();
		}
		else
		{
			ctl.dwStyle = r.Dword();
			ctl.dwExStyle = r.Dword();
		}
		ctl.x = r.Short();
		ctl.y = r.Short();
		ctl.cx = r.Short();
		ctl.cy = r.Short();
		ctl.nId = dlg.bExtended ? int(r.Dword()) : r.Short();
		ctl.className = ClassName(r.NameOrNumberField());
		ctl.text = r.NameOrNumberField();
		ctl.nCreationBytes = r.Word();
		for (WORD n = 0; n < ctl.nCreationBytes; n++)
			r.Byte();
		dlg.controls.push_back(ctl);
	}
	dlg.bParsed = r.Ok();
	return dlg;
}

DialogTemplate LoadDialog(WORD nId, WORD nLanguage = LANG_PRC)
{
	const Resource res = Find(RT_DIALOG, MAKEINTRESOURCEA(nId), nLanguage);
	if (!res.bFound)
		return DialogTemplate();
	return ParseDialog(res.data);
}

// One expected control: its place in the template (from 1), number, class,
// text or icon, the style words beyond WS_CHILD | WS_VISIBLE, position and size.
struct ControlCase
{
	int nPlace;
	int nId;
	std::wstring className;
	std::wstring text;
	WORD nIcon;         // an icon static's icon; 0 for a text
	DWORD dwStyles;
	int x, y, cx, cy;
};

const DWORD PUSH = BS_PUSHBUTTON | WS_TABSTOP;
const DWORD FIELD = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
const DWORD CENTRED_FIELD = ES_CENTER | FIELD;

// The controls of the main dialog that belong to no family.
std::vector<ControlCase> MainDialogSingles()
{
	return {
		{ 1, 1000, L"Button", L"打开", 0, PUSH, 81, 25, 47, 16 },
		{ 2, 1001, L"Button", L"查询板卡状态", 0, PUSH, 22, 45, 50, 14 },
		{ 3, 1006, L"Button", L"关闭", 0, PUSH, 81, 44, 47, 15 },
		{ 4, 1009, L"Edit", L"", 0, CENTRED_FIELD, 387, 59, 44, 14 },
		{ 5, 1025, L"Button", L"打开频闪开关", 0, PUSH | BS_MULTILINE, 172, 90, 81, 19 },
		{ 6, -1, L"Static", L"设定参数: ", 0, SS_RIGHT | SS_CENTERIMAGE | WS_GROUP, 331, 58, 47, 14 },
		{ 7, -1, L"Static", L"光源通道号: ", 0, SS_RIGHT | SS_CENTERIMAGE | WS_GROUP, 155, 17, 50, 11 },
		{ 8, -1, L"Button", L"Step1 板卡初始化", 0, BS_GROUPBOX, 10, 4, 132, 136 },
		{ 9, -1, L"Button", L"Step2 光源功能设置", 0, BS_GROUPBOX, 146, 4, 304, 137 },
		{ 10, 1032, L"ComboBox", L"", 0, CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | WS_TABSTOP, 206, 16, 41, 67 },
		{ 11, -1, L"Button", L"板卡序号", 0, BS_GROUPBOX, 16, 16, 118, 73 },
		{ 12, 1015, L"Edit", L"", 0, CENTRED_FIELD, 22, 27, 49, 14 },
		{ 13, 1033, L"ComboBox", L"", 0, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, 330, 42, 102, 116 },
		{ 14, -1, L"Static", L"功能：", 0, SS_LEFT | WS_GROUP, 329, 28, 25, 8 },
		{ 15, -1, L"Static", L"当前参数: ", 0, SS_RIGHT | SS_CENTERIMAGE | WS_GROUP, 331, 77, 47, 14 },
		{ 16, 1016, L"Edit", L"", 0, CENTRED_FIELD | ES_READONLY, 387, 78, 44, 14 },
		{ 17, 1034, L"Button", L"应用", 0, PUSH, 351, 97, 50, 14 },
		{ 18, -1, L"Button", L"", 0, BS_GROUPBOX, 324, 19, 115, 98 },
		{ 19, -1, L"Button", L"亮度调节", 0, BS_GROUPBOX, 273, 13, 38, 118 },
		{ 20, 1035, L"ScrollBar", L"", 0, SBS_VERT, 289, 41, 10, 67 },
		{ 21, 1031, L"Button", L"ON", 0, PUSH, 283, 23, 21, 14 },
		{ 22, 1036, L"Edit", L"", 0, CENTRED_FIELD | ES_READONLY, 284, 112, 23, 14 },
		{ 23, -1, L"Button", L"频闪功能", 0, BS_GROUPBOX, 161, 60, 106, 54 },
		{ 24, 1037, L"Button", L"PWM", 0, BS_AUTORADIOBUTTON | WS_GROUP, 171, 76, 28, 10 },
		{ 25, 1038, L"Button", L"频闪", 0, BS_AUTORADIOBUTTON, 223, 76, 32, 10 },
		{ 26, 1066, L"Button", L"全部通道打开", 0, PUSH, 158, 35, 53, 14 },
		{ 27, 1067, L"Button", L"全部通道关闭", 0, PUSH, 218, 35, 53, 14 },
		{ 28, 1075, L"Edit", L"", 0, ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY | FIELD, 16, 97, 117, 34 },
		{ 45, 1045, L"Button", L"打开所有DO", 0, PUSH, 347, 241, 65, 30 },
		{ 47, -1, L"Button", L"输入", 0, BS_GROUPBOX | BS_CENTER, 8, 146, 444, 78 },
		{ 48, -1, L"Button", L"输出", 0, BS_GROUPBOX | BS_CENTER, 8, 230, 443, 90 },
		{ 56, 1050, L"Button", L"设置滤波时间", 0, PUSH, 333, 164, 53, 14 },
		{ 57, 1051, L"Button", L"获取滤波时间", 0, PUSH, 333, 192, 53, 14 },
		{ 58, 1089, L"Edit", L"", 0, FIELD, 394, 164, 35, 15 },
		{ 59, 1090, L"Edit", L"", 0, FIELD | ES_READONLY, 394, 191, 35, 15 },
		{ 68, 1040, L"ComboBox", L"", 0, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, 60, 67, 66, 113 },
		{ 69, -1, L"Static", L"板卡类型", 0, SS_CENTER | SS_CENTERIMAGE | WS_GROUP, 19, 66, 40, 13 },
		{ 102, -1, L"Button", L"Step3 功能测试", 0, BS_GROUPBOX, 318, 13, 127, 118 },
		{ 103, 1046, L"Button", L"关闭所有DO", 0, PUSH, 347, 281, 65, 30 },
		{ 104, -1, L"Static", L"ms", 0, SS_LEFT | WS_GROUP, 433, 166, 9, 8 },
		{ 105, -1, L"Static", L"ms", 0, SS_LEFT | WS_GROUP, 433, 194, 9, 8 },
	};
}

// The four families of the main dialog, line n = 0 to 15, k = n mod 8.
std::vector<ControlCase> MainDialogFamilies()
{
	static const int s_xInputLabel[16] = { 34, 67, 102, 134, 167, 203, 236, 270, 34, 67, 99, 133, 168, 204, 237, 269 };
	std::vector<ControlCase> cases;
	for (int n = 0; n < 16; n++)
	{
		const int k = n % 8;
		const bool bFirstRow = n < 8;
		const std::wstring nText = std::to_wstring(n);
		// Input lamps: places 29 to 36 and 70 to 77
		cases.push_back({ bFirstRow ? 29 + n : 70 + k, 1094 + n, L"Static", L"", 132, SS_ICON,
			32 + 34 * k, bFirstRow ? 159 : 191, 20, 20 });
		// Output lamps: places 37 to 44 and 86 to 93; lamp 1125 one unit lower
		cases.push_back({ bFirstRow ? 37 + n : 86 + k, 1110 + n, L"Static", L"", 132, SS_ICON,
			33 + 34 * k, bFirstRow ? 249 : (n == 15 ? 286 : 285), 20, 20 });
		// Input labels: places 60 to 67 and 78 to 85
		cases.push_back({ bFirstRow ? 60 + n : 78 + k, -1, L"Static", L"DI" + nText, 0, SS_LEFT | WS_GROUP,
			s_xInputLabel[n], bFirstRow ? 175 : 208, n < 10 ? 13 : 17, 8 });
		// Output check boxes: places 46, 49 to 55 and 94 to 101; "DO15" not centred
		cases.push_back({ n == 0 ? 46 : (bFirstRow ? 48 + n : 94 + k), 1126 + n, L"Button", L"DO" + nText, 0,
			DWORD(BS_AUTOCHECKBOX | (n == 15 ? 0 : BS_CENTER) | BS_VCENTER | WS_TABSTOP),
			31 + 33 * k, bFirstRow ? 267 : 302, 27, 12 });
	}
	return cases;
}

// All 105, in template order.
std::vector<ControlCase> MainDialogControls()
{
	std::vector<ControlCase> cases = MainDialogSingles();
	const std::vector<ControlCase> families = MainDialogFamilies();
	cases.insert(cases.end(), families.begin(), families.end());
	std::sort(cases.begin(), cases.end(), [](const ControlCase& a, const ControlCase& b) { return a.nPlace < b.nPlace; });
	return cases;
}

void ExpectControl(const ControlCase& c, const DialogControl& ctl)
{
	SCOPED_TRACE(testing::Message() << "place " << c.nPlace << " (control " << c.nId << ")");
	EXPECT_EQ(c.nId, ctl.nId);
	EXPECT_EQ(c.className, ctl.className);
	if (c.nIcon != 0)
		EXPECT_EQ(NameOrNumber::Number(c.nIcon), ctl.text) << "the icon of the icon static";
	else
		EXPECT_EQ(NameOrNumber::Name(c.text), ctl.text);
	EXPECT_EQ(WS_CHILD | WS_VISIBLE | c.dwStyles, ctl.dwStyle) << std::hex << "style 0x" << ctl.dwStyle;
	EXPECT_EQ(0u, ctl.dwExStyle);
	EXPECT_EQ(0u, ctl.nHelpId);
	EXPECT_EQ(c.x, ctl.x);
	EXPECT_EQ(c.y, ctl.y);
	EXPECT_EQ(c.cx, ctl.cx);
	EXPECT_EQ(c.cy, ctl.cy);
	EXPECT_EQ(0, ctl.nCreationBytes);
}

bool IsButtonOfType(const DialogControl& ctl, DWORD nType)
{
	return ctl.className == L"Button" && (ctl.dwStyle & BS_TYPEMASK) == nType;
}

//////////////////////////////////////////////////////////////////////////////
// Icons

#pragma pack(push, 2)
struct GroupIconEntry
{
	BYTE bWidth;
	BYTE bHeight;
	BYTE bColorCount;
	BYTE bReserved;
	WORD wPlanes;
	WORD wBitCount;
	DWORD dwBytesInRes;
	WORD nId;
};
#pragma pack(pop)

std::vector<GroupIconEntry> IconGroup(WORD nId)
{
	std::vector<GroupIconEntry> entries;
	const Resource res = Find(RT_GROUP_ICON, MAKEINTRESOURCEA(nId), LANG_PRC);
	if (!res.bFound || res.data.size() < 6)
		return entries;
	WORD nCount = 0;
	memcpy(&nCount, &res.data[4], 2);
	for (WORD i = 0; i < nCount && 6 + (i + 1) * sizeof(GroupIconEntry) <= res.data.size(); i++)
	{
		GroupIconEntry entry;
		memcpy(&entry, &res.data[6 + i * sizeof(GroupIconEntry)], sizeof(entry));
		entries.push_back(entry);
	}
	return entries;
}

// A 24-bit icon image: its colour and its mask bit (set: transparent) per pixel,
// row 0 at the top.
struct IconPixels
{
	int nSize = 0;
	std::vector<COLORREF> colours;
	std::vector<bool> transparent;

	COLORREF Colour(int x, int y) const { return colours[y * nSize + x]; }
	bool Transparent(int x, int y) const { return transparent[y * nSize + x]; }
};

IconPixels ReadPixels24(const std::vector<BYTE>& image)
{
	IconPixels px;
	BITMAPINFOHEADER header;
	memcpy(&header, image.data(), sizeof(header));
	const int n = header.biWidth;
	const size_t nXorRow = (n * 3 + 3) & ~3;
	const size_t nAndRow = ((n + 31) / 32) * 4;
	if (image.size() < header.biSize + n * (nXorRow + nAndRow))
		return px;
	const BYTE* pXor = image.data() + header.biSize;
	const BYTE* pAnd = pXor + n * nXorRow;
	px.nSize = n;
	for (int y = 0; y < n; y++)
	{
		const int nRow = n - 1 - y; // rows are stored bottom-up
		for (int x = 0; x < n; x++)
		{
			const BYTE* p = pXor + nRow * nXorRow + 3 * x;
			px.colours.push_back(RGB(p[2], p[1], p[0]));
			px.transparent.push_back((pAnd[nRow * nAndRow + x / 8] & (0x80 >> (x % 8))) != 0);
		}
	}
	return px;
}

//////////////////////////////////////////////////////////////////////////////
// The resource directory

struct ResourceKey
{
	NameOrNumber type;
	NameOrNumber name;
	WORD nLanguage;
};

NameOrNumber FromResourceName(LPCSTR psz)
{
	if (IS_INTRESOURCE(psz))
		return NameOrNumber::Number(WORD(ULONG_PTR(psz)));
	const std::string name(psz);
	return NameOrNumber::Name(std::wstring(name.begin(), name.end())); // ASCII names
}

struct Enumeration
{
	std::vector<ResourceKey> keys;
	LPCSTR pszType;
	LPCSTR pszName;
};

BOOL CALLBACK OnLanguage(HMODULE, LPCSTR, LPCSTR, WORD nLanguage, LONG_PTR lParam)
{
	Enumeration* pEnum = reinterpret_cast<Enumeration*>(lParam);
	pEnum->keys.push_back({ FromResourceName(pEnum->pszType), FromResourceName(pEnum->pszName), nLanguage });
	return TRUE;
}

BOOL CALLBACK OnName(HMODULE hModule, LPCSTR pszType, LPSTR pszName, LONG_PTR lParam)
{
	Enumeration* pEnum = reinterpret_cast<Enumeration*>(lParam);
	pEnum->pszName = pszName;
	::EnumResourceLanguagesA(hModule, pszType, pszName, OnLanguage, lParam);
	return TRUE;
}

BOOL CALLBACK OnType(HMODULE hModule, LPSTR pszType, LONG_PTR lParam)
{
	Enumeration* pEnum = reinterpret_cast<Enumeration*>(lParam);
	pEnum->pszType = pszType;
	::EnumResourceNamesA(hModule, pszType, OnName, lParam);
	return TRUE;
}

std::vector<ResourceKey> AllResources()
{
	Enumeration enumeration;
	::EnumResourceTypesA(Program(), OnType, reinterpret_cast<LONG_PTR>(&enumeration));
	return enumeration.keys;
}

// The 16 strings of a string-table block, each stored as its length and that
// many UTF-16 units; empty when the block is cut short.
std::vector<std::wstring> StringBlock(const std::vector<BYTE>& data)
{
	std::vector<std::wstring> strings;
	TemplateReader r(data);
	for (int i = 0; i < 16; i++)
	{
		std::wstring s(r.Word(), L'\0');
		for (wchar_t& ch : s)
			ch = wchar_t(r.Word());
		strings.push_back(s);
	}
	if (!r.Ok())
		strings.clear();
	return strings;
}

std::string NarrowText(const std::vector<BYTE>& data)
{
	return std::string(data.begin(), data.end());
}

// The value of an attribute of the first element of that name, "" when absent.
std::string AttributeOf(const std::string& xml, const std::string& element, const std::string& attribute)
{
	const size_t nElement = xml.find("<" + element);
	if (nElement == std::string::npos)
		return "";
	const size_t nEnd = xml.find('>', nElement);
	const std::string tag = xml.substr(nElement, nEnd - nElement);
	for (const char chQuote : { '"', '\'' })
	{
		const std::string prefix = " " + attribute + "=" + chQuote;
		const size_t nAt = tag.find(prefix);
		if (nAt != std::string::npos)
		{
			const size_t nValue = nAt + prefix.size();
			return tag.substr(nValue, tag.find(chQuote, nValue) - nValue);
		}
	}
	return "";
}

// The text content of the first element of that name, "" when absent.
std::string ContentOf(const std::string& xml, const std::string& element)
{
	const size_t nElement = xml.find("<" + element);
	if (nElement == std::string::npos)
		return "";
	const size_t nStart = xml.find('>', nElement) + 1;
	const std::string content = xml.substr(nStart, xml.find('<', nStart) - nStart);
	const size_t nFirst = content.find_first_not_of(" \t\r\n");
	if (nFirst == std::string::npos)
		return "";
	return content.substr(nFirst, content.find_last_not_of(" \t\r\n") - nFirst + 1);
}

class ProgramFile : public testing::Test
{
protected:
	void SetUp() override
	{
		ASSERT_NE(nullptr, Program()) << "the built program beside the test, error " << ::GetLastError();
	}
};

using MainDialogTest = ProgramFile;
using ProgramResourcesTest = ProgramFile;

} // namespace

TEST_F(MainDialogTest, HeaderIsAFixedSizeExtendedTemplate)
{
	const DialogTemplate dlg = LoadDialog(102);
	ASSERT_TRUE(dlg.bParsed) << "dialog 102 in language 0x0804, complete";
	EXPECT_TRUE(dlg.bExtended);
	EXPECT_EQ(DWORD(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT), dlg.dwStyle)
		<< std::hex << "style 0x" << dlg.dwStyle;
	EXPECT_EQ(DWORD(WS_EX_APPWINDOW), dlg.dwExStyle) << std::hex << "extended style 0x" << dlg.dwExStyle;
	EXPECT_EQ(0u, dlg.nHelpId);
	EXPECT_EQ(0, dlg.x);
	EXPECT_EQ(0, dlg.y);
	EXPECT_EQ(470, dlg.cx);
	EXPECT_EQ(326, dlg.cy);
	EXPECT_EQ(NameOrNumber::Name(L""), dlg.menu) << "no menu";
	EXPECT_EQ(NameOrNumber::Name(L""), dlg.windowClass) << "the default dialog class";
	EXPECT_EQ(L"QVRDeviceSample", dlg.caption);
	EXPECT_EQ(L"宋体", dlg.fontName);
	EXPECT_EQ(12, dlg.nPointSize);
	EXPECT_EQ(0, dlg.nWeight);
	EXPECT_EQ(0, dlg.bItalic);
	EXPECT_EQ(1, dlg.nCharSet);
}

TEST_F(MainDialogTest, ControlsInTemplateOrder)
{
	const std::vector<ControlCase> cases = MainDialogControls();
	ASSERT_EQ(105u, cases.size());
	for (size_t i = 0; i < cases.size(); i++)
		ASSERT_EQ(int(i + 1), cases[i].nPlace) << "the expected table itself: one row for each place";

	const DialogTemplate dlg = LoadDialog(102);
	ASSERT_TRUE(dlg.bParsed);
	ASSERT_EQ(cases.size(), dlg.controls.size());
	for (size_t i = 0; i < cases.size(); i++)
		ExpectControl(cases[i], dlg.controls[i]);

	// Enter and Escape are the dialog's own business: no control 1 or 2, no
	// default push button.
	for (size_t i = 0; i < dlg.controls.size(); i++)
	{
		const DialogControl& ctl = dlg.controls[i];
		EXPECT_TRUE(ctl.nId != IDOK && ctl.nId != IDCANCEL) << "place " << i + 1 << " has the number " << ctl.nId;
		EXPECT_FALSE(IsButtonOfType(ctl, BS_DEFPUSHBUTTON)) << "place " << i + 1 << " (control " << ctl.nId
			<< ") is a default push button";
	}
}

TEST_F(MainDialogTest, TabOrderFollowsTheTemplate)
{
	const DialogTemplate dlg = LoadDialog(102);
	ASSERT_TRUE(dlg.bParsed);
	std::vector<int> tabOrder;
	for (const DialogControl& ctl : dlg.controls)
		if (ctl.dwStyle & WS_TABSTOP)
			tabOrder.push_back(ctl.nId);

	std::vector<int> expected = { 1000, 1001, 1006, 1009, 1025, 1032, 1015, 1033, 1016, 1034, 1031,
		1036, 1066, 1067, 1075, 1045 };
	for (int n = 1126; n <= 1133; n++)
		expected.push_back(n);
	for (int n : { 1050, 1051, 1089, 1090, 1040 })
		expected.push_back(n);
	for (int n = 1134; n <= 1141; n++)
		expected.push_back(n);
	expected.push_back(1046);
	EXPECT_EQ(expected, tabOrder);
}

TEST_F(ProgramResourcesTest, AboutBoxIsAPlainTemplate)
{
	const DialogTemplate dlg = LoadDialog(100);
	ASSERT_TRUE(dlg.bParsed) << "dialog 100 in language 0x0804, complete";
	EXPECT_FALSE(dlg.bExtended);
	EXPECT_EQ(DWORD(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT), dlg.dwStyle)
		<< std::hex << "style 0x" << dlg.dwStyle;
	EXPECT_EQ(0u, dlg.dwExStyle);
	EXPECT_EQ(0, dlg.x);
	EXPECT_EQ(0, dlg.y);
	EXPECT_EQ(235, dlg.cx);
	EXPECT_EQ(55, dlg.cy);
	EXPECT_EQ(NameOrNumber::Name(L""), dlg.menu);
	EXPECT_EQ(NameOrNumber::Name(L""), dlg.windowClass);
	EXPECT_EQ(L"关于 QVRDeviceSample", dlg.caption);
	EXPECT_EQ(L"宋体", dlg.fontName);
	EXPECT_EQ(9, dlg.nPointSize);

	ASSERT_EQ(4u, dlg.controls.size());
	// The copyright line's text is the maker's own: any text will do.
	std::wstring copyright = dlg.controls[2].text.name;
	EXPECT_FALSE(copyright.empty()) << "a copyright line";
	const ControlCase cases[] = {
		{ 1, -1, L"Static", L"", 128, SS_ICON, 11, 17, 20, 20 },
		{ 2, -1, L"Static", L"QVRDeviceSample 1.0 版", 0, SS_LEFT | SS_NOPREFIX | WS_GROUP, 40, 10, 119, 8 },
		{ 3, -1, L"Static", copyright, 0, SS_LEFT | WS_GROUP, 40, 25, 119, 8 },
		{ 4, IDOK, L"Button", L"确定", 0, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 178, 7, 50, 14 },
	};
	for (const ControlCase& c : cases)
		ExpectControl(c, dlg.controls[c.nPlace - 1]);
}

TEST_F(ProgramResourcesTest, SystemMenuStringIsAloneInItsBlock)
{
	const Resource block = Find(RT_STRING, MAKEINTRESOURCEA(101 / 16 + 1), LANG_PRC);
	ASSERT_TRUE(block.bFound);
	const std::vector<std::wstring> strings = StringBlock(block.data);
	ASSERT_EQ(16u, strings.size());
	for (int i = 0; i < 16; i++)
	{
		const int nString = 96 + i;
		EXPECT_EQ(nString == 101 ? L"关于 QVRDeviceSample(&A)..." : L"", strings[i]) << "string " << nString;
	}

	// No application title, in any language: the framework names the program
	// after its file.
	HRSRC hTitleBlock = ::FindResourceA(Program(), MAKEINTRESOURCEA(STRING_APP_TITLE / 16 + 1), RT_STRING);
	if (hTitleBlock != NULL)
	{
		const BYTE* p = static_cast<const BYTE*>(::LockResource(::LoadResource(Program(), hTitleBlock)));
		const std::vector<std::wstring> titleBlock = StringBlock(std::vector<BYTE>(p, p + ::SizeofResource(Program(), hTitleBlock)));
		ASSERT_EQ(16u, titleBlock.size());
		EXPECT_EQ(L"", titleBlock[STRING_APP_TITLE % 16]) << "string 0xE000";
	}
}

TEST_F(ProgramResourcesTest, ComboBoxItemsOfTheMainDialog)
{
	// Narrow texts of this source are code page 936.
	struct Items
	{
		WORD nControl;
		std::vector<std::string> texts;
	} const lists[] = {
		{ 1032, { "通道1", "通道2", "通道3", "通道4" } },
		{ 1033, { "1.设置亮度", "2.得到当前亮度", "3.触发延迟时间设置", "4.得到触发延迟时间", "5.设置频闪保持时间",
		          "6.得到频闪保持时间", "7.设置输出电流", "8.得到当前输出电流", "9.设置控制器模式", "10.得到当前控制器模式" } },
		{ 1040, { "PCIe光源模块", "IO模块" } },
	};
	std::vector<BYTE> expected;
	auto Append = [&](unsigned long nValue, int nBytes) {
		for (int i = 0; i < nBytes; i++)
			expected.push_back(BYTE(nValue >> (8 * i)));
	};
	for (const Items& list : lists)
	{
		for (const std::string& text : list.texts)
		{
			Append(list.nControl, 2);
			Append(0x0403, 2);        // add a string
			Append(text.size() + 1, 4); // with its terminating zero
			expected.insert(expected.end(), text.begin(), text.end());
			expected.push_back(0);
		}
	}
	Append(0, 2);
	ASSERT_EQ(349u, expected.size()) << "the expected record itself";

	const Resource res = Find(MAKEINTRESOURCEA(RT_DLGINIT_TYPE), MAKEINTRESOURCEA(102), LANG_PRC);
	ASSERT_TRUE(res.bFound);
	ASSERT_EQ(expected.size(), res.data.size());
	for (size_t i = 0; i < expected.size(); i++)
		EXPECT_EQ(int(expected[i]), int(res.data[i])) << "byte " << i;
}

TEST_F(ProgramResourcesTest, DialogLayoutRecordIsEmpty)
{
	const Resource res = Find("AFX_DIALOG_LAYOUT", MAKEINTRESOURCEA(102), LANG_PRC);
	ASSERT_TRUE(res.bFound);
	EXPECT_EQ((std::vector<BYTE>{ 0, 0 }), res.data);
}

TEST_F(ProgramResourcesTest, IconImages)
{
	struct Image
	{
		int nSize;
		int nBits;
		DWORD nBytes;
	};
	struct Case
	{
		WORD nGroup;
		std::vector<Image> images;
	} const cases[] = {
		{ 128, { { 32, 4, 744 }, { 16, 4, 296 } } },
		{ 131, { { 32, 24, 3240 } } },
		{ 132, { { 32, 24, 3240 } } },
	};
	for (const Case& c : cases)
	{
		const std::vector<GroupIconEntry> entries = IconGroup(c.nGroup);
		ASSERT_EQ(c.images.size(), entries.size()) << "images of icon " << c.nGroup;
		for (size_t i = 0; i < entries.size(); i++)
		{
			SCOPED_TRACE(testing::Message() << "icon " << c.nGroup << ", image " << i + 1);
			const Image& expected = c.images[i];
			const GroupIconEntry& entry = entries[i];
			EXPECT_EQ(expected.nSize, entry.bWidth);
			EXPECT_EQ(expected.nSize, entry.bHeight);
			EXPECT_EQ(expected.nBits == 4 ? 16 : 0, entry.bColorCount);
			EXPECT_EQ(1, entry.wPlanes);
			EXPECT_EQ(expected.nBits, entry.wBitCount);
			EXPECT_EQ(expected.nBytes, entry.dwBytesInRes);

			const Resource image = Find(RT_ICON, MAKEINTRESOURCEA(entry.nId), LANG_PRC);
			ASSERT_TRUE(image.bFound) << "image " << entry.nId;
			EXPECT_EQ(expected.nBytes, image.data.size());
			ASSERT_GE(image.data.size(), sizeof(BITMAPINFOHEADER));
			BITMAPINFOHEADER header;
			memcpy(&header, image.data.data(), sizeof(header));
			EXPECT_EQ(40u, header.biSize);
			EXPECT_EQ(expected.nSize, header.biWidth);
			EXPECT_EQ(2 * expected.nSize, header.biHeight) << "the colours and the mask";
			EXPECT_EQ(1, header.biPlanes);
			EXPECT_EQ(expected.nBits, header.biBitCount);
			EXPECT_EQ(DWORD(BI_RGB), header.biCompression);
			EXPECT_EQ(0u, header.biClrUsed);
			// The header, a palette for 16 colours, the colour rows, the mask rows.
			const size_t nPalette = expected.nBits == 4 ? 16 * 4 : 0;
			const size_t nXorRow = ((expected.nSize * expected.nBits + 31) / 32) * 4;
			const size_t nAndRow = ((expected.nSize + 31) / 32) * 4;
			EXPECT_EQ(40 + nPalette + expected.nSize * (nXorRow + nAndRow), image.data.size());
		}
	}
}

TEST_F(ProgramResourcesTest, LampsAreGreenAndRedDiscsWithAShine)
{
	struct Case
	{
		WORD nGroup;
		const char* pszColour;
		bool (*pfnHasColour)(COLORREF);
	} const cases[] = {
		{ 131, "green", [](COLORREF c) { return GetGValue(c) > GetRValue(c) && GetGValue(c) > GetBValue(c); } },
		{ 132, "red", [](COLORREF c) { return GetRValue(c) > GetGValue(c) && GetRValue(c) > GetBValue(c); } },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << "icon " << c.nGroup);
		const std::vector<GroupIconEntry> entries = IconGroup(c.nGroup);
		ASSERT_EQ(1u, entries.size());
		const Resource image = Find(RT_ICON, MAKEINTRESOURCEA(entries[0].nId), LANG_PRC);
		ASSERT_TRUE(image.bFound);
		const IconPixels px = ReadPixels24(image.data);
		ASSERT_EQ(32, px.nSize);

		// Transparent (mask set, colour black) at the corners, opaque at the centre.
		for (const POINT& pt : { POINT{ 0, 0 }, POINT{ 31, 0 }, POINT{ 0, 31 }, POINT{ 31, 31 } })
		{
			EXPECT_TRUE(px.Transparent(pt.x, pt.y)) << "corner " << pt.x << "," << pt.y;
			EXPECT_EQ(RGB(0, 0, 0), px.Colour(pt.x, pt.y)) << "corner " << pt.x << "," << pt.y;
		}
		EXPECT_FALSE(px.Transparent(16, 16));

		// Inside the disc: most pixels of the lamp's colour, and a near-white shine.
		int nInside = 0;
		int nOfColour = 0;
		int nShine = 0;
		for (int y = 0; y < 32; y++)
		{
			for (int x = 0; x < 32; x++)
			{
				const double dx = x + 0.5 - 16, dy = y + 0.5 - 16;
				if (dx * dx + dy * dy > 12.0 * 12.0)
					continue;
				nInside++;
				EXPECT_FALSE(px.Transparent(x, y)) << "pixel " << x << "," << y << " inside the disc";
				const COLORREF colour = px.Colour(x, y);
				if (c.pfnHasColour(colour))
					nOfColour++;
				if (GetRValue(colour) > 200 && GetGValue(colour) > 200 && GetBValue(colour) > 200)
					nShine++;
			}
		}
		EXPECT_GE(nOfColour * 10, nInside * 9) << nOfColour << " of " << nInside << " pixels are " << c.pszColour;
		EXPECT_GT(nShine, 0) << "a highlight";
	}
}

TEST_F(ProgramResourcesTest, LanguagesOfEveryResource)
{
	const std::vector<ResourceKey> keys = AllResources();
	ASSERT_FALSE(keys.empty());
	const NameOrNumber MANIFEST = NameOrNumber::Number(WORD(ULONG_PTR(RT_MANIFEST)));
	for (const ResourceKey& key : keys)
	{
		const bool bManifest = key.type == MANIFEST;
		EXPECT_EQ(bManifest ? LANG_US : LANG_PRC, key.nLanguage)
			<< "type " << key.type << ", name " << key.name << ", language 0x" << std::hex << key.nLanguage;
	}

	// The program's own resources, each in one language only.
	struct Own
	{
		NameOrNumber type;
		WORD nName;
		WORD nLanguage;
	};
	auto Number = [](LPCSTR psz) { return NameOrNumber::Number(WORD(ULONG_PTR(psz))); };
	const Own own[] = {
		{ Number(RT_DIALOG), 102, LANG_PRC },
		{ Number(RT_DIALOG), 100, LANG_PRC },
		{ Number(RT_STRING), 7, LANG_PRC },
		{ NameOrNumber::Number(RT_DLGINIT_TYPE), 102, LANG_PRC },
		{ NameOrNumber::Name(L"AFX_DIALOG_LAYOUT"), 102, LANG_PRC },
		{ Number(RT_GROUP_ICON), 128, LANG_PRC },
		{ Number(RT_GROUP_ICON), 131, LANG_PRC },
		{ Number(RT_GROUP_ICON), 132, LANG_PRC },
		{ MANIFEST, 1, LANG_US },
		{ Number(RT_VERSION), 1, LANG_PRC },
	};
	for (const Own& o : own)
	{
		std::vector<WORD> languages;
		for (const ResourceKey& key : keys)
			if (key.type == o.type && key.name == NameOrNumber::Number(o.nName))
				languages.push_back(key.nLanguage);
		EXPECT_EQ(std::vector<WORD>{ o.nLanguage }, languages) << "type " << o.type << ", name " << o.nName;
	}
}

TEST_F(ProgramResourcesTest, ManifestAsksForNothingButDpiAwareness)
{
	const Resource res = Find(RT_MANIFEST, MAKEINTRESOURCEA(1), LANG_US);
	ASSERT_TRUE(res.bFound);
	const std::string xml = NarrowText(res.data);
	EXPECT_EQ("asInvoker", AttributeOf(xml, "requestedExecutionLevel", "level")) << xml;
	EXPECT_EQ("false", AttributeOf(xml, "requestedExecutionLevel", "uiAccess")) << xml;
	EXPECT_EQ("true", ContentOf(xml, "dpiAware")) << xml;
	EXPECT_EQ(std::string::npos, xml.find("Microsoft.Windows.Common-Controls")) << "classic-style controls";
}

TEST_F(ProgramResourcesTest, VersionRecord)
{
	const std::wstring path = ProgramPath();
	DWORD dwHandle = 0;
	const DWORD nSize = ::GetFileVersionInfoSizeW(path.c_str(), &dwHandle);
	ASSERT_GT(nSize, 0u);
	std::vector<BYTE> info(nSize);
	ASSERT_TRUE(::GetFileVersionInfoW(path.c_str(), 0, nSize, info.data()));

	VS_FIXEDFILEINFO* pFixed = nullptr;
	UINT nLength = 0;
	ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&pFixed), &nLength));
	ASSERT_GE(nLength, sizeof(VS_FIXEDFILEINFO));
	EXPECT_EQ(0xFEEF04BDu, pFixed->dwSignature);
	EXPECT_EQ(0x00010000u, pFixed->dwFileVersionMS) << "1.0";
	EXPECT_EQ(0x00000001u, pFixed->dwFileVersionLS) << ".0.1";
	EXPECT_EQ(0x00010000u, pFixed->dwProductVersionMS);
	EXPECT_EQ(0x00000001u, pFixed->dwProductVersionLS);
	EXPECT_EQ(DWORD(VFT_APP), pFixed->dwFileType);

	WORD* pTranslations = nullptr;
	ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&pTranslations), &nLength));
	ASSERT_EQ(4u, nLength) << "one language";
	EXPECT_EQ(0x0804, pTranslations[0]);
	EXPECT_EQ(1200, pTranslations[1]);

	const struct
	{
		const wchar_t* pszName;
		const wchar_t* pszValue;
	} texts[] = {
		{ L"InternalName", L"QVRDeviceSample" },
		{ L"OriginalFilename", L"QVRDeviceSample.EXE" },
	};
	for (const auto& text : texts)
	{
		const std::wstring query = std::wstring(L"\\StringFileInfo\\080404b0\\") + text.pszName;
		wchar_t* pszValue = nullptr;
		ASSERT_TRUE(::VerQueryValueW(info.data(), query.c_str(), reinterpret_cast<void**>(&pszValue), &nLength))
			<< testing::PrintToString(query);
		EXPECT_EQ(std::wstring(text.pszValue), std::wstring(pszValue)) << testing::PrintToString(query);
	}
}

TEST(ProgramImportsTest, EighteenFunctionsOfTheCardLibraryByName)
{
	// Mapped and relocated, with its imports left unresolved.
	HMODULE hProgram = ::LoadLibraryExW(ProgramPath().c_str(), NULL, DONT_RESOLVE_DLL_REFERENCES);
	ASSERT_NE(nullptr, hProgram) << "error " << ::GetLastError();
	std::vector<std::string> imports = ReadImports(hProgram, "QVRDevice_x64D.dll");
	::FreeLibrary(hProgram);

	std::vector<std::string> expected = {
		"QX_QVR_DeviceOpen",
		"QX_QVR_DeviceClose",
		"QX_QVR_Module_ConnectSts",
		"QX_QVR_Light_Set_Intensity",
		"QX_QVR_Light_Get_Intensity",
		"QX_QVR_Light_SetChStsOnOff",
		"QX_QVR_Light_SetCHMode",
		"QX_QVR_Light_GetCHMode",
		"QX_QVR_Light_Set_TriggerDelay",
		"QX_QVR_Light_Get_TriggerDelay",
		"QX_QVR_Light_Set_StrobeDuration",
		"QX_QVR_Light_Get_StrobeDuration",
		"QX_QVR_Light_Set_AllChStsOnOff",
		"QX_QVR_DI_ReadLine_dW",
		"QX_QVR_DI_SetFilter",
		"QX_QVR_DI_GetFilter",
		"QX_QVR_DO_WriteLine_dW",
		"QX_QVR_DO_ReadBackLine_dW",
	};
	std::sort(expected.begin(), expected.end());
	std::sort(imports.begin(), imports.end());
	EXPECT_EQ(expected, imports) << "imports by name ('#n': by number) from QVRDevice_x64D.dll";
}
