// Opening and closing a card: the bridge calls of every step, each failure with
// the message box a person sees, the named event, and several cards at once.
#include "CardFixture.h"
#include "MessageBoxCatcher.h"

namespace {

// Put into the board type before an open. No card added in this file reports this value, so
// finding it afterwards shows that a failed open wrote nothing.
const UCHAR UNTOUCHED = 0x77;

bool EventExists()
{
	// SYNCHRONIZE is the least access that suits an event; a null result is taken to mean that
	// nobody holds one of this name.
	HANDLE hEvent = ::OpenEventA(SYNCHRONIZE, FALSE, "EtSendRead");
	if (hEvent == NULL)
		return false;
	::CloseHandle(hEvent);
	return true;
}

using OpenTest = CardTest;

} // namespace

TEST_F(OpenTest, SuccessfulOpenMakesEveryStepInOrder)
{
	CH367Sim_AddCard(4, 0x31, 0xC3);
	// The low nibble is replaced by 0xA and the high one kept: (0x5F & 0xF0) | 0x0A gives the 0x5A
	// expected in the write below.
	CH367Sim_SetRegister(4, REG_SETUP, 0x5F);
	const ULONG_PTR ulBase = CH367Sim_GetIoBase(4);

	MessageBoxCatcher catcher;
	BoardType nBoardType = UNTOUCHED;
	const DeviceHandle hDevice = Keep(QX_QVR_DeviceOpen(4, &nBoardType));

	ASSERT_GE(hDevice, 1000);
	EXPECT_EQ(0xC3, nBoardType);
	// The bridge is opened twice: once to read its configuration byte, then, after a close, for
	// use. Comparing the whole log pins the order and also rules out any extra call.
	EXPECT_EQ((std::vector<CH367SimCall>{
		Call(CH367SIM_OPEN, 4, 0, OPEN_ARGUMENTS, TRUE),
		Call(CH367SIM_READ_CONFIG, 4, 2, 0x31, TRUE),
		Call(CH367SIM_CLOSE, 4, 0, 0, TRUE),
		Call(CH367SIM_OPEN, 4, 0, OPEN_ARGUMENTS, TRUE),
		Call(CH367SIM_GET_IO_BASE, 4, ulBase, 0, TRUE),
		Call(CH367SIM_READ_IO, 4, ulBase + REG_SETUP, 0x5F, TRUE),
		Call(CH367SIM_WRITE_IO, 4, ulBase + REG_SETUP, 0x5A, TRUE),
		Call(CH367SIM_READ_IO, 4, ulBase + REG_BOARD_TYPE, 0xC3, TRUE),
	}), LoggedCalls());
	EXPECT_TRUE(catcher.Boxes().empty());
	EXPECT_TRUE(CH367Sim_IsOpen(4));
	EXPECT_EQ(1, QX_QVR_Module_ConnectSts(nBoardType, hDevice));

	// The event: auto-reset, created signalled.
	HANDLE hEvent = ::OpenEventA(SYNCHRONIZE, FALSE, "EtSendRead");
	ASSERT_NE(nullptr, hEvent);
	// The first wait succeeds because the event is signalled, and in doing so resets it, so the
	// second one times out. A manual-reset event would pass both waits, and one created
	// unsignalled would fail the first. It also shows that the open has not used up the signal.
	EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(hEvent, 0));
	EXPECT_EQ(DWORD(WAIT_TIMEOUT), ::WaitForSingleObject(hEvent, 0));
	::CloseHandle(hEvent);
}

TEST_F(OpenTest, SetupRegisterKeepsItsHighNibble)
{
	struct Case
	{
		UCHAR byBefore;
		bool bReadFails;
		bool bWriteFails;
		UCHAR byAfter;
	} const cases[] = {
		{ 0x5F, false, false, 0x5A },
		{ 0x00, false, false, 0x0A },
		{ 0xA5, false, false, 0xAA },
		{ 0x5F, true, false, 0x0A },  // written from 0 when the read fails
		{ 0x5F, false, true, 0x5F },  // unchanged when the write fails
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << "setup register 0x" << std::hex << int(c.byBefore) << std::dec
		                                << (c.bReadFails ? ", read fails" : "") << (c.bWriteFails ? ", write fails" : ""));
		// Each case starts from an empty simulator, so a register failure set for one case cannot
		// carry over into the next.
		CH367Sim_Reset();
		CH367Sim_AddCard(0, 0x30, 9);
		CH367Sim_SetRegister(0, REG_SETUP, c.byBefore);
		CH367Sim_FailRegister(0, REG_SETUP, c.bReadFails, c.bWriteFails);

		BoardType nBoardType = UNTOUCHED;
		const DeviceHandle hDevice = Keep(QX_QVR_DeviceOpen(0, &nBoardType));
		EXPECT_NE(0, hDevice) << "the open goes on whatever happens to the setup register";
		EXPECT_EQ(9, nBoardType);
		EXPECT_EQ(c.byAfter, SimRegister(0, REG_SETUP));
		// A failed write is still logged with the value it tried: for 0x5F that is 0x5A, while the
		// register keeps 0x5F. After a failed read the value comes from 0, giving 0x0A. The board
		// type is read in every case.
		EXPECT_EQ((std::vector<Transfer>{
			c.bReadFails ? RFail(REG_SETUP) : R(REG_SETUP, c.byBefore),
			c.bWriteFails ? WFail(REG_SETUP, UCHAR((c.byBefore & 0xF0) | 0x0A)) : W(REG_SETUP, c.byAfter),
			R(REG_BOARD_TYPE, 9),
		}), LoggedTransfers(0));
		QX_QVR_DeviceClose(hDevice);
	}
}

TEST_F(OpenTest, OnlyBridgesWithDeviceIdLowByte30Or31Open)
{
	struct Case
	{
		UCHAR byConfig;
		bool bReadFails;
		bool bOpens;
	} const cases[] = {
		{ 0x30, false, true },
		{ 0x31, false, true },
		{ 0x32, false, false },
		{ 0x00, false, false },
		{ 0x31, true, false }, // a configuration read that fails leaves 0
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << "configuration byte 0x" << std::hex << int(c.byConfig)
		                                << (c.bReadFails ? ", read fails" : ""));
		CH367Sim_Reset();
		CH367Sim_AddCard(2, c.byConfig, 0);
		CH367Sim_FailConfigRead(2, c.bReadFails);

		MessageBoxCatcher catcher;
		BoardType nBoardType = UNTOUCHED;
		const DeviceHandle hDevice = Keep(QX_QVR_DeviceOpen(2, &nBoardType));
		EXPECT_TRUE(catcher.Boxes().empty());
		// The two outcomes share the check for no message box: a bridge of the wrong kind is
		// refused silently, unlike one that cannot be opened.
		if (c.bOpens)
		{
			EXPECT_NE(0, hDevice);
			EXPECT_EQ(0, nBoardType) << "board type 0 is a valid result";
			QX_QVR_DeviceClose(hDevice);
			continue;
		}
		EXPECT_EQ(0, hDevice);
		EXPECT_EQ(UNTOUCHED, nBoardType);
		EXPECT_FALSE(CH367Sim_IsOpen(2));
		// A refused bridge is closed straight after the configuration read. There is no second
		// open and no base fetch, so none of its registers is touched.
		EXPECT_EQ((std::vector<CH367SimCall>{
			Call(CH367SIM_OPEN, 2, 0, OPEN_ARGUMENTS, TRUE),
			Call(CH367SIM_READ_CONFIG, 2, 2, c.bReadFails ? 0 : c.byConfig, !c.bReadFails),
			Call(CH367SIM_CLOSE, 2, 0, 0, TRUE),
		}), LoggedCalls());
	}
}

TEST_F(OpenTest, BridgeThatCannotBeOpenedShowsTheCardIndex)
{
	struct Case
	{
		int nIndex;
		const wchar_t* pszText;
	} const cases[] = {
		{ 3, L"无法打开设备3,请确保设备已经插入" },   // empty slot
		{ 16, L"无法打开设备16,请确保设备已经插入" }, // above 15
		{ -1, L"无法打开设备-1,请确保设备已经插入" }, // taken as a large unsigned index
	};
	// Only slot 0 is filled, so index 3 fails as an empty slot within the range.
	CH367Sim_AddCard(0, 0x31, 1);
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << "card index " << c.nIndex);
		CH367Sim_ClearLog();
		MessageBoxCatcher catcher;
		BoardType nBoardType = UNTOUCHED;
		EXPECT_EQ(0, QX_QVR_DeviceOpen(c.nIndex, &nBoardType));
		EXPECT_EQ(UNTOUCHED, nBoardType);
		ASSERT_EQ(1u, catcher.Boxes().size());
		const CaughtBox& box = catcher.Boxes()[0];
		EXPECT_EQ(c.pszText, box.strText);
		EXPECT_EQ(L"QVRDevice_x64D", box.strCaption);
		EXPECT_EQ(BoxIcon::Error, box.icon);
		EXPECT_EQ(std::vector<int>{ IDOK }, box.anButtons);
		EXPECT_TRUE(box.bActivated);
		// The failed open is the only call: nothing was opened, so nothing is closed. ULONG has 32
		// bits on Windows, so index -1 reaches the bridge as 4294967295 although the box shows -1.
		EXPECT_EQ(std::vector<CH367SimCall>{ Call(CH367SIM_OPEN, ULONG(c.nIndex), 0, OPEN_ARGUMENTS, FALSE) },
		          LoggedCalls());
	}
}

TEST_F(OpenTest, FailedBaseFetchShowsNotRecognisedAndClosesAfterTheBox)
{
	// Both failures are expected to look alike to the user, because the base is fetched even after
	// the second open has failed, and that fetch then fails too.
	for (const bool bReopenFails : { false, true })
	{
		SCOPED_TRACE(bReopenFails ? "reopen fails" : "base fetch fails");
		CH367Sim_Reset();
		CH367Sim_AddCard(1, 0x31, 1);
		if (bReopenFails)
			CH367Sim_FailOpen(1, 2);
		else
			CH367Sim_FailBaseFetch(1, TRUE);

		bool bOpenDuringBox = false;
		// The callback runs while the box is up, which is the only moment to see whether the
		// bridge is still open; after the call it is closed either way.
		MessageBoxCatcher catcher([&](const CaughtBox&) { bOpenDuringBox = CH367Sim_IsOpen(1) != FALSE; });
		BoardType nBoardType = UNTOUCHED;
		EXPECT_EQ(0, QX_QVR_DeviceOpen(1, &nBoardType));
		EXPECT_EQ(UNTOUCHED, nBoardType);

		ASSERT_EQ(1u, catcher.Boxes().size());
		const CaughtBox& box = catcher.Boxes()[0];
		EXPECT_EQ(L"未能识别到设备", box.strText);
		EXPECT_EQ(L"QVRDevice_x64D", box.strCaption);
		EXPECT_EQ(BoxIcon::Warning, box.icon) << "a box that asks for no icon gets the warning icon";
		EXPECT_EQ(std::vector<int>{ IDOK }, box.anButtons);

		const std::vector<CH367SimCall> calls = LoggedCalls();
		// The calls are open, configuration read, close, second open, base fetch, close, at
		// indexes 0 to 5. The last close is made even when the second open failed, and then
		// reports failure itself.
		ASSERT_EQ(6u, calls.size());
		EXPECT_EQ(Call(CH367SIM_GET_IO_BASE, 1, 0, 0, FALSE), calls[4]);
		EXPECT_EQ(Call(CH367SIM_OPEN, 1, 0, OPEN_ARGUMENTS, !bReopenFails), calls[3]);
		EXPECT_EQ(Call(CH367SIM_CLOSE, 1, 0, 0, !bReopenFails), calls[5]);
		EXPECT_FALSE(CH367Sim_IsOpen(1));
		if (!bReopenFails)
		{
			EXPECT_TRUE(bOpenDuringBox) << "the bridge is closed once the box is dismissed";
		}
	}
}

TEST_F(OpenTest, FailedBoardTypeReadFailsWithoutMessage)
{
	CH367Sim_AddCard(6, 0x31, 5);
	CH367Sim_SetRegister(6, REG_SETUP, 0x30);
	CH367Sim_FailRegister(6, REG_BOARD_TYPE, TRUE, FALSE);

	MessageBoxCatcher catcher;
	BoardType nBoardType = UNTOUCHED;
	EXPECT_EQ(0, QX_QVR_DeviceOpen(6, &nBoardType));
	EXPECT_EQ(UNTOUCHED, nBoardType);
	EXPECT_TRUE(catcher.Boxes().empty());
	EXPECT_FALSE(CH367Sim_IsOpen(6));
	EXPECT_EQ(0x3A, SimRegister(6, REG_SETUP)) << "the setup register stays set";
	const std::vector<CH367SimCall> calls = LoggedCalls();
	// These are the eight calls of a full open, with the board type read failing at index 7, and
	// then the close that gives the bridge back.
	ASSERT_EQ(9u, calls.size());
	EXPECT_EQ(Call(CH367SIM_READ_IO, 6, CH367Sim_GetIoBase(6) + REG_BOARD_TYPE, 0, FALSE), calls[7]);
	EXPECT_EQ(Call(CH367SIM_CLOSE, 6, 0, 0, TRUE), calls[8]);
}

TEST_F(OpenTest, FailedOpenUsesNoHandleNumber)
{
	const DeviceHandle hFirst = OpenCard(0);
	BoardType nBoardType = UNTOUCHED;
	// The configuration byte 0x32 makes this open fail. The next good one must still get the
	// number right after hFirst, so a number is used up only by an open that succeeds.
	CH367Sim_AddCard(1, 0x32, 1);
	EXPECT_EQ(0, QX_QVR_DeviceOpen(1, &nBoardType));
	EXPECT_EQ(hFirst + 1, OpenCard(2));
}

TEST_F(OpenTest, CardOpensWhenTheEventCannotBeCreated)
{
	// A mutex of the event's name makes CreateEventA fail.
	HANDLE hMutex = ::CreateMutexA(NULL, FALSE, "EtSendRead");
	// Events and mutexes share one namespace of kernel objects, so the name is taken for as long
	// as this handle is open.
	ASSERT_NE(nullptr, hMutex);
	CH367Sim_AddCard(0, 0x31, 2);
	BoardType nBoardType = UNTOUCHED;
	const DeviceHandle hDevice = Keep(QX_QVR_DeviceOpen(0, &nBoardType));
	EXPECT_NE(0, hDevice);
	EXPECT_EQ(2, nBoardType);
	EXPECT_EQ(1, QX_QVR_DeviceClose(hDevice));
	EXPECT_FALSE(CH367Sim_IsOpen(0));
	// The wait works only on a valid handle to a mutex that nobody owns. It also takes ownership,
	// which is why the mutex is released before its handle is closed.
	EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(hMutex, 0)) << "close does not close the mutex of that name";
	::ReleaseMutex(hMutex);
	::CloseHandle(hMutex);
}

TEST_F(OpenTest, CloseReleasesBridgeAndEventOnly)
{
	const DeviceHandle hDevice = OpenCard(3);
	// A setup value that the open would not leave behind. Closing must not write the register
	// back: any transfer would show up beside the single close in the log.
	CH367Sim_SetRegister(3, REG_SETUP, 0x11);

	EXPECT_EQ(1, QX_QVR_DeviceClose(hDevice));
	EXPECT_EQ(std::vector<CH367SimCall>{ Call(CH367SIM_CLOSE, 3, 0, 0, TRUE) }, LoggedCalls());
	EXPECT_FALSE(CH367Sim_IsOpen(3));
	EXPECT_FALSE(EventExists());
	EXPECT_EQ(0, QX_QVR_Module_ConnectSts(1, hDevice));

	CH367Sim_ClearLog();
	EXPECT_EQ(0, QX_QVR_DeviceClose(hDevice)) << "a second close finds nothing";
	EXPECT_TRUE(LoggedCalls().empty());
}

TEST_F(OpenTest, OpenCardsShareTheNamedEvent)
{
	const DeviceHandle hFirst = OpenCard(0);
	const DeviceHandle hSecond = OpenCard(1);
	// A named event lives until its last handle is closed, so closing one card must give up that
	// card's hold and no more.
	QX_QVR_DeviceClose(hFirst);
	EXPECT_TRUE(EventExists()) << "the second card still holds the event";
	QX_QVR_DeviceClose(hSecond);
	EXPECT_FALSE(EventExists());
}

// Each device's transfers reach its own card, also after another card's open
// failed behind its base fetch and so replaced the library's I/O base.
TEST_F(OpenTest, SeveralCardsEachReachTheirOwnRegisters)
{
	const DeviceHandle hA = OpenCard(2);
	const DeviceHandle hB = OpenCard(5);
	CH367Sim_AddCard(7, 0x31, 1);
	// The failure comes after the base fetch, so card 7's base is the latest one although card 7
	// never opens. A device that used the library-wide base would now write to card 7.
	CH367Sim_FailRegister(7, REG_BOARD_TYPE, TRUE, FALSE);
	BoardType nBoardType = 0;
	ASSERT_EQ(0, QX_QVR_DeviceOpen(7, &nBoardType));
	CH367Sim_ClearLog();

	EXPECT_EQ(unsigned(RC_OK), QX_QVR_Light_Set_Intensity(1, hA, 0, 0x21));
	EXPECT_EQ(unsigned(RC_OK), QX_QVR_Light_Set_Intensity(1, hB, 0, 0x52));
	EXPECT_EQ(std::vector<Transfer>{ W(4, 0x21) }, LoggedTransfers(2));
	EXPECT_EQ(std::vector<Transfer>{ W(4, 0x52) }, LoggedTransfers(5));
	EXPECT_EQ(0x21, SimRegister(2, 4));
	EXPECT_EQ(0x52, SimRegister(5, 4));
	// Card 7's register 4 is still 0, so neither write went to the base fetched last.
	EXPECT_EQ(0, SimRegister(7, 4));

	int nIntensity = -1;
	EXPECT_EQ(unsigned(RC_OK), QX_QVR_Light_Get_Intensity(1, hA, 0, &nIntensity));
	EXPECT_EQ(0x21, nIntensity);
}

// While the box of a failed open is shown, calls made from its message loop find
// the table as it was: the new device is not in it.
TEST_F(OpenTest, CallsFromTheBoxOfAFailedOpenDoNotReachTheNewDevice)
{
	const DeviceHandle hOpen = OpenCard(0);
	CH367Sim_AddCard(1, 0x31, 1);
	CH367Sim_FailBaseFetch(1, TRUE);

	// Both start as the opposite of what is expected, so a callback that never ran would fail the
	// checks below.
	unsigned char byOpenDuringBox = 0, byNextDuringBox = 1;
	MessageBoxCatcher catcher([&](const CaughtBox&) {
		byOpenDuringBox = QX_QVR_Module_ConnectSts(1, hOpen);
		// The number after hOpen is the one the new device would get, so it must not be found
		// while its open is still undecided.
		byNextDuringBox = QX_QVR_Module_ConnectSts(1, hOpen + 1);
	});
	BoardType nBoardType = 0;
	EXPECT_EQ(0, QX_QVR_DeviceOpen(1, &nBoardType));
	ASSERT_EQ(1u, catcher.Boxes().size());
	EXPECT_EQ(1, byOpenDuringBox);
	EXPECT_EQ(0, byNextDuringBox);
}
