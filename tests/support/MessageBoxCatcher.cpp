// MessageBoxCatcher.cpp - catches and reads the message boxes of this thread.
#include "MessageBoxCatcher.h"

#include <algorithm>
#include <ostream>

namespace {

thread_local MessageBoxCatcher* t_pCatcher = NULL;

const int ID_BOX_TEXT = 0xFFFF; // the static control that holds a box's text
const int ID_BOX_ICON = 1088;   // the static control that holds a box's icon

std::wstring WindowText(HWND hWnd)
{
	wchar_t szText[1024] = L"";
	::GetWindowTextW(hWnd, szText, 1024);
	return szText;
}

BoxIcon IconOf(HWND hBox)
{
	const HICON hIcon = reinterpret_cast<HICON>(::SendDlgItemMessageW(hBox, ID_BOX_ICON, STM_GETICON, 0, 0));
	if (hIcon == NULL)
		return BoxIcon::None;
	if (hIcon == ::LoadIcon(NULL, IDI_ERROR))
		return BoxIcon::Error;
	if (hIcon == ::LoadIcon(NULL, IDI_WARNING))
		return BoxIcon::Warning;
	if (hIcon == ::LoadIcon(NULL, IDI_INFORMATION))
		return BoxIcon::Information;
	if (hIcon == ::LoadIcon(NULL, IDI_QUESTION))
		return BoxIcon::Question;
	return BoxIcon::Other;
}

} // namespace

bool IsMessageBox(HWND hWnd)
{
	char szClass[16] = "";
	::GetClassNameA(hWnd, szClass, sizeof(szClass));
	return strcmp(szClass, "#32770") == 0 && ::GetDlgItem(hWnd, ID_BOX_TEXT) != NULL;
}

CaughtBox ReadMessageBox(HWND hBox, bool bActivated)
{
	CaughtBox box;
	box.strCaption = WindowText(hBox);
	box.strText = WindowText(::GetDlgItem(hBox, ID_BOX_TEXT));
	box.icon = IconOf(hBox);
	box.bActivated = bActivated;
	for (int nID : { IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO, IDTRYAGAIN, IDCONTINUE })
	{
		HWND hButton = ::GetDlgItem(hBox, nID);
		if (hButton != NULL && (::GetWindowLongW(hButton, GWL_STYLE) & WS_VISIBLE))
			box.anButtons.push_back(nID);
	}
	return box;
}

int DismissButton(const CaughtBox& box)
{
	return box.anButtons.size() == 1 ? box.anButtons[0] : IDOK;
}

MessageBoxCatcher::MessageBoxCatcher(std::function<void(const CaughtBox&)> onCatch)
	: m_onCatch(std::move(onCatch))
{
	t_pCatcher = this;
	m_hHook = ::SetWindowsHookExW(WH_CBT, CbtProc, NULL, ::GetCurrentThreadId());
	m_nWatchdog = ::SetTimer(NULL, 0, 3000, WatchdogProc);
}

MessageBoxCatcher::~MessageBoxCatcher()
{
	::KillTimer(NULL, m_nWatchdog);
	::UnhookWindowsHookEx(m_hHook);
	t_pCatcher = NULL;
}

LRESULT CALLBACK MessageBoxCatcher::CbtProc(int nCode, WPARAM wParam, LPARAM lParam)
{
	if (nCode == HCBT_ACTIVATE && t_pCatcher != NULL && IsMessageBox(reinterpret_cast<HWND>(wParam)))
		t_pCatcher->Catch(reinterpret_cast<HWND>(wParam), true);
	return ::CallNextHookEx(NULL, nCode, wParam, lParam);
}

void CALLBACK MessageBoxCatcher::WatchdogProc(HWND, UINT, UINT_PTR, DWORD)
{
	if (t_pCatcher == NULL)
		return;
	::EnumThreadWindows(::GetCurrentThreadId(), [](HWND hWnd, LPARAM) -> BOOL {
		if (IsMessageBox(hWnd))
			t_pCatcher->Catch(hWnd, false);
		return TRUE;
	}, 0);
}

void MessageBoxCatcher::Catch(HWND hBox, bool bActivated)
{
	if (std::find(m_caught.begin(), m_caught.end(), hBox) != m_caught.end())
		return;
	m_caught.push_back(hBox);

	const CaughtBox box = ReadMessageBox(hBox, bActivated);
	m_boxes.push_back(box);
	if (m_onCatch)
		m_onCatch(box);

	::PostMessageW(hBox, WM_COMMAND, MAKEWPARAM(DismissButton(box), BN_CLICKED), 0);
}

void PrintTo(const CaughtBox& box, std::ostream* os)
{
	char szCaption[512] = "", szText[2048] = "";
	::WideCharToMultiByte(CP_UTF8, 0, box.strCaption.c_str(), -1, szCaption, sizeof(szCaption), NULL, NULL);
	::WideCharToMultiByte(CP_UTF8, 0, box.strText.c_str(), -1, szText, sizeof(szText), NULL, NULL);
	*os << "box \"" << szCaption << "\": \"" << szText << "\", icon " << int(box.icon) << ", " << box.anButtons.size()
	    << " button(s)";
}
