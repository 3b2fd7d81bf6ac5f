#include "MouseInput.h"

BOOL SendMouseInput(POINT ptScreen, DWORD dwButton)
{
	const int cxScreen = ::GetSystemMetrics(SM_CXSCREEN);
	const int cyScreen = ::GetSystemMetrics(SM_CYSCREEN);
	INPUT input = {};
	input.type = INPUT_MOUSE;
	// Absolute coordinates run from 0 to 65535 across the screen; rounded up, they
	// map back onto the pixel itself.
	input.mi.dx = (ptScreen.x * 65536 + cxScreen - 1) / cxScreen;
	input.mi.dy = (ptScreen.y * 65536 + cyScreen - 1) / cyScreen;
	input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | dwButton;
	return ::SendInput(1, &input, sizeof(input)) == 1;
}
