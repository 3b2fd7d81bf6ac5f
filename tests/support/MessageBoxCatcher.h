// MessageBoxCatcher.h - catches the message boxes that the calling thread opens,
// reads them as a person would see them and dismisses them with OK.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

enum class BoxIcon { None, Error, Warning, Information, Question, Other };

struct CaughtBox
{
	std::wstring strCaption;
	std::wstring strText;
	BoxIcon icon;
	std::vector<int> anButtons; // IDs of the visible buttons
	bool bActivated;            // seen as it was activated (else caught by the watchdog)
};

// A window of the class "#32770" that has a message box's text control.
bool IsMessageBox(HWND hWnd);

// Reads an open message box as a person sees it: caption, text, icon kind and
// visible buttons.
CaughtBox ReadMessageBox(HWND hBox, bool bActivated = true);

// The button that dismisses a box as OK does: its only button, or else OK.
int DismissButton(const CaughtBox& box);

// While an object lives, a CBT hook on this thread reads every message box at its
// activation and presses OK (or the only button there is). A watchdog timer
// catches a box that never becomes active, so that no test can hang on one.
class MessageBoxCatcher
{
public:
	// onCatch runs while each box is still open, before it is dismissed.
	explicit MessageBoxCatcher(std::function<void(const CaughtBox&)> onCatch = nullptr);
	~MessageBoxCatcher();

	const std::vector<CaughtBox>& Boxes() const { return m_boxes; }

private:
	static LRESULT CALLBACK CbtProc(int nCode, WPARAM wParam, LPARAM lParam);
	static void CALLBACK WatchdogProc(HWND hWnd, UINT uMsg, UINT_PTR idEvent, DWORD dwTime);
	void Catch(HWND hBox, bool bActivated);

	std::function<void(const CaughtBox&)> m_onCatch;
	HHOOK m_hHook;
	UINT_PTR m_nWatchdog;
	std::vector<HWND> m_caught;
	std::vector<CaughtBox> m_boxes;
};

void PrintTo(const CaughtBox& box, std::ostream* os);
