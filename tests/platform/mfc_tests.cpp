// The framework subset: CArray's element life and order, CString formatting in
// code page 936, and the framework's message boxes.
#include <afxwin.h>
#include <afxtempl.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "MessageBoxCatcher.h"

namespace {

// Counts its live copies, so that a test sees every construction and destruction.
struct Counted
{
	static int s_nLive;
	int nValue = 0;

	Counted() { s_nLive++; }
	Counted(int n) : nValue(n) { s_nLive++; }
	Counted(const Counted& other) : nValue(other.nValue) { s_nLive++; }
	Counted& operator=(const Counted&) = default;
	~Counted() { s_nLive--; }
};
int Counted::s_nLive = 0;

std::vector<int> Values(const CArray<Counted, const Counted&>& ary)
{
	std::vector<int> values;
	for (INT_PTR i = 0; i < ary.GetSize(); i++)
		values.push_back(ary[i].nValue);
	return values;
}

} // namespace

TEST(CArrayTest, AddAndRemoveAtKeepTheOrderOfTheOthers)
{
	struct Case
	{
		int nCount;
		INT_PTR nRemoveAt;
		std::vector<int> expected;
	} const cases[] = {
		{ 1, 0, {} },
		{ 3, 0, { 1, 2 } },
		{ 3, 1, { 0, 2 } },
		{ 3, 2, { 0, 1 } },
		{ 9, 4, { 0, 1, 2, 3, 5, 6, 7, 8 } }, // across two growth steps
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.nCount << " elements, remove at " << c.nRemoveAt);
		{
			CArray<Counted, const Counted&> ary;
			for (int i = 0; i < c.nCount; i++)
				EXPECT_EQ(i, ary.Add(Counted(i)));
			ary.RemoveAt(c.nRemoveAt);
			EXPECT_EQ(c.expected, Values(ary));
			EXPECT_EQ(INT_PTR(c.expected.size()), ary.GetCount());
			EXPECT_EQ(int(c.expected.size()), Counted::s_nLive);
		}
		EXPECT_EQ(0, Counted::s_nLive) << "the array's destruction destroys every element once";
	}
}

TEST(CArrayTest, RemoveAllDestroysEveryElementAndEmptiesTheArray)
{
	CArray<Counted, const Counted&> ary;
	for (int i = 0; i < 5; i++)
		ary.Add(Counted(i));
	ary.RemoveAll();
	EXPECT_EQ(0, Counted::s_nLive);
	EXPECT_EQ(0, ary.GetSize());
	EXPECT_EQ(nullptr, ary.GetData());
	ary.RemoveAll();
	ary.Add(Counted(7));
	EXPECT_EQ(std::vector<int>{ 7 }, Values(ary));
}

TEST(CArrayTest, AddingAnElementOfTheArrayItselfSurvivesGrowth)
{
	CArray<Counted, const Counted&> ary;
	ary.Add(Counted(41));
	for (int i = 0; i < 20; i++)
		ary.Add(ary[0]);
	EXPECT_EQ(std::vector<int>(21, 41), Values(ary));
}

TEST(CArrayTest, IndexOutsideTheArrayThrows)
{
	CArray<int, int> ary;
	ary.Add(1);
	EXPECT_THROW(ary.GetAt(1), std::invalid_argument);
	EXPECT_THROW(ary.GetAt(-1), std::invalid_argument);
	EXPECT_THROW(ary.RemoveAt(0, 2), std::invalid_argument);
	EXPECT_EQ(1, ary.GetSize());
}

TEST(CStringTest, FormatProducesCodePage936)
{
	CString str;
	str.Format("打开%d", -1);
	EXPECT_STREQ("\xB4\xF2\xBF\xAA-1", static_cast<LPCSTR>(str));
	EXPECT_EQ(6, str.GetLength());

	str.Format("%s=%05d", "long text that needs more room than a short string has", 42);
	EXPECT_STREQ("long text that needs more room than a short string has=00042", static_cast<LPCSTR>(str));
}

TEST(CStringTest, EmbeddedLengthAndIndexing)
{
	const CString str("0A1b", 3);
	EXPECT_EQ(3, str.GetLength());
	EXPECT_EQ('1', str[2]);
	EXPECT_THROW(str.GetAt(3), std::invalid_argument);
	EXPECT_TRUE(str == "0A1");
}

// Without an application object, a box is captioned with the module's file name.
TEST(AfxMessageBoxTest, DefaultIconsAndCaptionWithoutApplication)
{
	struct Case
	{
		UINT nType;
		BoxIcon icon;
	} const cases[] = {
		{ MB_OK, BoxIcon::Warning },
		{ MB_OK | MB_ICONERROR, BoxIcon::Error },
		{ MB_YESNO, BoxIcon::Question },
		{ MB_RETRYCANCEL, BoxIcon::None },
	};
	ASSERT_EQ(nullptr, AfxGetApp());
	for (const Case& c : cases)
	{
		MessageBoxCatcher catcher;
		AfxMessageBox("未能识别到设备", c.nType);
		ASSERT_EQ(1u, catcher.Boxes().size());
		const CaughtBox& box = catcher.Boxes()[0];
		EXPECT_EQ(c.icon, box.icon) << "type " << c.nType;
		EXPECT_EQ(L"未能识别到设备", box.strText);
		EXPECT_NE(std::wstring::npos, box.strCaption.find(L"platform_tests.exe")) ;
	}
}
