// A program with an application title (string AFX_IDS_APP_TITLE) is named after
// it, not after its file: the name captions the framework's message boxes.
#include <afxwin.h>

#include <gtest/gtest.h>

#include "MessageBoxCatcher.h"

namespace {

class CTitleApp : public CWinApp
{
public:
	CString m_strNameAtInit;

	BOOL InitInstance() override
	{
		m_strNameAtInit = AfxGetAppName();
		return FALSE;
	}
};

CTitleApp theApp;

} // namespace

TEST(AppTitleTest, TheTitleStringNamesTheApplication)
{
	EXPECT_EQ(0, ::WinMain(::GetModuleHandleW(NULL), NULL, const_cast<LPSTR>(""), SW_SHOWNORMAL));

	EXPECT_STREQ("灯光演示程序", theApp.m_strNameAtInit) << "named before InitInstance";
	EXPECT_STREQ("dialog_layer_title_tests", theApp.m_pszExeName);

	MessageBoxCatcher catcher;
	AfxMessageBox("文本");
	ASSERT_EQ(1u, catcher.Boxes().size());
	EXPECT_EQ(L"灯光演示程序", catcher.Boxes()[0].strCaption);
}
