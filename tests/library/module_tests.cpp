// The library as a module: its export and import tables, what loading and
// unloading do, the caption it gives its message boxes, the library-wide I/O
// base, and the end of the handle numbers.
#include <QVRDeviceApi.h>

#include <gtest/gtest.h>

#include <limits.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "MessageBoxCatcher.h"
#include "PeImage.h"
#include "SimLog.h"

namespace {

// Every allocation that the library makes through its C run-time imports while
// it is traced, and every free of one of them.
namespace Trace {

// The wrappers below allocate and free through these four pointers, so Begin has to fill them
// before the library makes a redirected call.
void* (*s_pfnMalloc)(size_t);
void* (*s_pfnCalloc)(size_t, size_t);
void* (*s_pfnRealloc)(void*, size_t);
void (*s_pfnFree)(void*);
std::map<void*, size_t> s_live;  // traced allocations not yet freed
std::set<void*> s_freed;         // traced allocations freed
// Counts successful allocations, reallocations included, and does not go down on a free. A test
// can therefore tell an empty s_live after real work from a tracer that saw nothing.
size_t s_nAllocations;
size_t s_nDoubleFrees;

// The heap may hand out an address again after it was freed. Taking it out of s_freed keeps each
// traced address in one of the two containers, not in both.
void Forget(void* p)
{
	s_freed.erase(p);
}

void* Malloc(size_t n)
{
	void* p = s_pfnMalloc(n);
	if (p != nullptr)
	{
		Forget(p);
		s_live[p] = n;
		s_nAllocations++;
	}
	return p;
}

void* Calloc(size_t n, size_t size)
{
	void* p = s_pfnCalloc(n, size);
	if (p != nullptr)
	{
		Forget(p);
		s_live[p] = n * size;
		s_nAllocations++;
	}
	return p;
}

// False for a second free of a traced allocation, which must not reach the heap.
bool Release(void* p)
{
	// Null is valid for both callers: free ignores it and realloc then acts as malloc. It goes on
	// to the run-time and is not counted.
	if (p == nullptr)
		return true;
	// Moves the block from live to freed. With one malloc and two frees of p, the first free gets
	// here; the second finds p only in s_freed, counts one double free and returns false.
	if (s_live.erase(p) > 0)
	{
		s_freed.insert(p);
		return true;
	}
	if (s_freed.count(p) > 0)
	{
		s_nDoubleFrees++;
		return false;
	}
	return true; // allocated before tracing began
}

void* Realloc(void* p, size_t n)
{
	if (!Release(p))
		return nullptr;
	void* pNew = s_pfnRealloc(p, n);
	if (pNew != nullptr)
	{
		// A block may grow in place. Release has then just put this same address into s_freed, so
		// it has to come out again before it is entered as live with its new size.
		Forget(pNew);
		s_live[pNew] = n;
		s_nAllocations++;
	}
	return pNew;
}

void Free(void* p)
{
	if (Release(p))
		s_pfnFree(p);
}

// Call this after the library is loaded and before the calls to be traced. Blocks allocated
// earlier are in neither container, and Release lets them through uncounted.
void Begin(HMODULE hModule)
{
	s_live.clear();
	s_freed.clear();
	s_nAllocations = s_nDoubleFrees = 0;
	s_pfnMalloc = reinterpret_cast<void* (*)(size_t)>(RedirectImport(hModule, "msvcrt.dll", "malloc", reinterpret_cast<void*>(Malloc)));
	s_pfnCalloc = reinterpret_cast<void* (*)(size_t, size_t)>(RedirectImport(hModule, "msvcrt.dll", "calloc", reinterpret_cast<void*>(Calloc)));
	s_pfnRealloc = reinterpret_cast<void* (*)(void*, size_t)>(RedirectImport(hModule, "msvcrt.dll", "realloc", reinterpret_cast<void*>(Realloc)));
	s_pfnFree = reinterpret_cast<void (*)(void*)>(RedirectImport(hModule, "msvcrt.dll", "free", reinterpret_cast<void*>(Free)));
	ASSERT_TRUE(s_pfnMalloc && s_pfnCalloc && s_pfnRealloc && s_pfnFree) << "the library allocates through msvcrt.dll";
}

} // namespace Trace

// The library, loaded for one test.
class Library
{
public:
	explicit Library(const char* pszFile = "QVRDevice_x64D.dll") : m_hModule(::LoadLibraryA(pszFile)) {}
	~Library() { Unload(); }

	// Clearing the handle makes a second call harmless, so a test can unload early, check what is
	// left, and still let the destructor run.
	void Unload()
	{
		if (m_hModule != nullptr)
			::FreeLibrary(m_hModule);
		m_hModule = nullptr;
	}

	HMODULE Module() const { return m_hModule; }

	// F is a function type, mostly taken with decltype from the API header, so a call is checked
	// against the declared signature. The name must be exported: a missing one gives a null
	// pointer.
	template<typename F>
	F* Proc(const char* pszName) const
	{
		return reinterpret_cast<F*>(reinterpret_cast<void*>(::GetProcAddress(m_hModule, pszName)));
	}

	DeviceHandle Open(int nIndex, BoardType* pnBoardType = nullptr) const
	{
		// Stands in when the caller does not want the board type, so the library is given a valid
		// pointer either way.
		BoardType nBoardType = 0;
		return Proc<decltype(QX_QVR_DeviceOpen)>("QX_QVR_DeviceOpen")(nIndex, pnBoardType ? pnBoardType : &nBoardType);
	}

	int Close(DeviceHandle hDevice) const
	{
		return Proc<decltype(QX_QVR_DeviceClose)>("QX_QVR_DeviceClose")(hDevice);
	}

	unsigned char Connected(DeviceHandle hDevice) const
	{
		return Proc<decltype(QX_QVR_Module_ConnectSts)>("QX_QVR_Module_ConnectSts")(1, hDevice);
	}

	// A read through the exported accessor: the logged call shows the address used.
	CH367SimCall ReadThroughAccessor(unsigned nIndex, unsigned long nOffset) const
	{
		unsigned char byValue = 0;
		CH367Sim_ClearLog();
		// The accessor is a C++ member function. x64 Windows passes the object as an ordinary
		// first argument, so a plain function type with a leading void* can call it; no object is
		// supplied here.
		Proc<unsigned int(void*, unsigned, unsigned long, unsigned char*)>(QX_QVR_NAME_PCIE_IO_READBYTE)(nullptr, nIndex, nOffset, &byValue);
		const std::vector<CH367SimCall> calls = LoggedCalls();
		// Anything but exactly one logged call gives a zeroed record, which fails the caller's
		// comparison instead of indexing an empty vector.
		return calls.size() == 1 ? calls[0] : CH367SimCall{};
	}

private:
	HMODULE m_hModule;
};

bool EventExists()
{
	// Opening by name succeeds only while some handle keeps the event alive. The handle is closed
	// at once so that the probe does not prolong the event's life.
	HANDLE hEvent = ::OpenEventA(SYNCHRONIZE, FALSE, "EtSendRead");
	if (hEvent != nullptr)
		::CloseHandle(hEvent);
	return hEvent != nullptr;
}

class ModuleTest : public testing::Test
{
protected:
	void SetUp() override
	{
		// Slots 0 to 7 each hold a card whose board type is its slot number. Higher slots stay
		// empty, which the tests use with 9, 12 and 16.
		CH367Sim_Reset();
		for (ULONG nSlot = 0; nSlot < 8; nSlot++)
			CH367Sim_AddCard(nSlot, 0x31, UCHAR(nSlot));
	}
};

// The order is free, since the names are compared as a set. The entries that begin with a question
// mark are decorated C++ names: they encode the parameter types, so a changed signature fails the
// export test too.
const char* const s_apszExports[] = {
	"QX_QVR_DeviceOpen", "QX_QVR_DeviceClose", "QX_QVR_Module_ConnectSts", "QX_QVR_Module_Get_ManuInfo",
	"QX_QVR_Module_Get_CurrentVer", "QX_QVR_Module_Get_CardInfo", "QX_QVR_LoadLightParam", "QX_QVR_SaveLightParam",
	"QX_QVR_Light_Slave_Init", "QX_QVR_Light_Set_Intensity", "QX_QVR_Light_Get_Intensity",
	"QX_QVR_Light_SetChStsOnOff", "QX_QVR_Light_SetCHMode", "QX_QVR_Light_GetCHMode",
	"QX_QVR_Light_Set_TriggerDelay", "QX_QVR_Light_Get_TriggerDelay", "QX_QVR_Light_Set_StrobeDuration",
	"QX_QVR_Light_Get_StrobeDuration", "QX_QVR_Light_Set_AllIntensity", "QX_QVR_Light_Set_AllChStsOnOff",
	"QX_QVR_Light_Get_AllChStsOnOff", "QX_QVR_Light_Set_Intensity_ChanelSts", "QX_QVR_Light_SelChn",
	"QX_QVR_Light_GetTrigInStatus", "QX_QVR_Light_GetTrigCount", "QX_QVR_Light_SetTrigSteps",
	"QX_QVR_Light_GetTrigSteps", "QX_QVR_Light_SetTrigStepIntensity", "QX_QVR_Light_GetTrigStepIntensity",
	"QX_QVR_Light_Set_CurrentOut", "QX_QVR_Light_Get_CurrentOut", "QX_QVR_Light_Set_AllCurrentOut",
	"QX_QVR_Light_Set_CurrentOut_ChanelSts", "QX_QVR_Light_Set_OutPutType", "QX_QVR_Light_Get_OutPutType",
	"QX_QVR_DI_ReadPort", "QX_QVR_DI_ReadLine_dW", "QX_QVR_DI_SetFilter", "QX_QVR_DI_GetFilter",
	"QX_QVR_DO_WritePort", "QX_QVR_DO_ReadBackPort", "QX_QVR_DO_WriteLine_dW", "QX_QVR_DO_ReadBackLine_dW",
	"?QX_QVR_DO_CFG_DOutMode@@YAIH_JKKKK@Z", "?QX_QVR_DO_Get_DOutMode@@YAIH_JKPEAK11@Z",
	"?QX_QVR_DI_CFG_DinMode@@YAIH_JKK@Z", "?QX_QVR_DI_Get_DinCount@@YAIH_JKPEAK1@Z",
	"?PCIe_IO_ReadByte@CQXZTDIO@@QEAAIIKPEAE@Z", "?PCIe_IO_WriteByte@CQXZTDIO@@QEAAIIKE@Z",
	"?WQ_PCIe_DB_ReadByte@CQXZTDIO@@QEAAIIKPEAE@Z", "?WQ_PCIe_DB_WriteByte@CQXZTDIO@@QEAAIIKE@Z",
};

} // namespace

TEST_F(ModuleTest, ExportsExactlyTheFiftyOneNamedEntries)
{
	Library library;
	ASSERT_NE(nullptr, library.Module());
	const ExportTable exports = ReadExports(library.Module());
	const std::set<std::string> expected(std::begin(s_apszExports), std::end(s_apszExports));
	// A name listed twice would shrink the set, so this checks the list itself before it is
	// compared.
	ASSERT_EQ(51u, expected.size());
	EXPECT_EQ(expected, std::set<std::string>(exports.names.begin(), exports.names.end()));
	EXPECT_EQ(51u, exports.names.size());
	EXPECT_EQ(51u, exports.nFunctions) << "no entry is exported by ordinal alone";
	EXPECT_EQ(51u, exports.nNamedFunctions);
}

TEST_F(ModuleTest, ImportsExactlyTheSixBridgeFunctions)
{
	Library library;
	std::vector<std::string> imports = ReadImports(library.Module(), "CH367DLL64.dll");
	// The order within an import table is not part of the contract, so both sides are compared
	// sorted. One import too many fails as surely as one missing.
	std::sort(imports.begin(), imports.end());
	EXPECT_EQ((std::vector<std::string>{ "CH367mCloseDevice", "CH367mGetIoBaseAddr", "CH367mOpenDevice",
	                                     "CH367mReadConfig", "CH367mReadIoByte", "CH367mWriteIoByte" }),
	          imports);
}

TEST_F(ModuleTest, LoadingAndUnloadingAloneTouchNoBridge)
{
	CH367Sim_ClearLog();
	{
		// The inner scope runs the destructor before the log is read, so the check covers the
		// unload as well as the load.
		Library library;
		ASSERT_NE(nullptr, library.Module());
	}
	EXPECT_TRUE(LoggedCalls().empty());
}

TEST_F(ModuleTest, NumberingStartsAt1000InEveryLoadedCopy)
{
	{
		Library library;
		EXPECT_EQ(1000, library.Open(0));
		EXPECT_EQ(1001, library.Open(1));
	}
	Library library;
	// The counter lives in the module's own data, which a fresh load initialises again. A counter
	// that outlived the first copy would give 1002 here.
	EXPECT_EQ(1000, library.Open(2));
}

TEST_F(ModuleTest, UnloadReleasesWhatIsLeftOpenExactlyOnce)
{
	Library library;
	Trace::Begin(library.Module());
	const DeviceHandle ahDevice[] = { library.Open(0), library.Open(3), library.Open(5) };
	for (DeviceHandle hDevice : ahDevice)
		ASSERT_NE(0, hDevice);
	EXPECT_GE(Trace::s_nAllocations, 3u) << "the tracer sees the device objects";
	EXPECT_TRUE(EventExists());

	// Clearing the log here leaves only the closes that the unload itself makes, expected in the
	// order the cards were opened: 0, 3, 5.
	CH367Sim_ClearLog();
	library.Unload();
	EXPECT_TRUE(Trace::s_live.empty()) << Trace::s_live.size() << " allocation(s) left after unload";
	EXPECT_EQ(0u, Trace::s_nDoubleFrees);
	// The cards left open are closed with the library: bridges and event released.
	EXPECT_EQ((std::vector<CH367SimCall>{ Call(CH367SIM_CLOSE, 0, 0, 0, TRUE), Call(CH367SIM_CLOSE, 3, 0, 0, TRUE),
	                                      Call(CH367SIM_CLOSE, 5, 0, 0, TRUE) }),
	          LoggedCalls());
	EXPECT_FALSE(EventExists());
}

TEST_F(ModuleTest, UnloadAfterEveryCardWasClosedReleasesTheRest)
{
	Library library;
	Trace::Begin(library.Module());
	const DeviceHandle hFirst = library.Open(1);
	const DeviceHandle hSecond = library.Open(2);
	EXPECT_EQ(1, library.Close(hFirst));
	EXPECT_EQ(1, library.Close(hSecond));
	// The two explicit closes are dropped from the log, so any entry found after the unload would
	// be a bridge closed a second time.
	CH367Sim_ClearLog();
	library.Unload();
	EXPECT_TRUE(Trace::s_live.empty()) << Trace::s_live.size() << " allocation(s) left after unload";
	EXPECT_EQ(0u, Trace::s_nDoubleFrees);
	EXPECT_TRUE(LoggedCalls().empty());
}

TEST_F(ModuleTest, FailedOpensLeaveNoAllocationBehind)
{
	Library library;
	Trace::Begin(library.Module());
	CH367Sim_SetConfigByte(4, 0x32);
	MessageBoxCatcher catcher;
	EXPECT_EQ(0, library.Open(4));  // wrong bridge
	EXPECT_EQ(0, library.Open(12)); // empty slot, with its message box
	EXPECT_EQ(1u, catcher.Boxes().size());
	// The library is still loaded here, so the failed opens themselves must have freed their
	// blocks; the clean-up at unload cannot hide a leftover.
	EXPECT_TRUE(Trace::s_live.empty()) << Trace::s_live.size() << " allocation(s) left by failed opens";
	EXPECT_EQ(0u, Trace::s_nDoubleFrees);
	EXPECT_GE(Trace::s_nAllocations, 2u) << "the tracer sees the device objects";
}

TEST_F(ModuleTest, MessageBoxesAreCaptionedWithTheLibrarysFileName)
{
	char szFolder[MAX_PATH] = "", szCopy[MAX_PATH] = "", szOriginal[MAX_PATH] = "";
	::GetTempPathA(MAX_PATH, szFolder);
	// GetTempPathA returns a path that ends in a backslash, so the file name follows directly.
	wsprintfA(szCopy, "%sQVRCardCopy.dll", szFolder);
	{
		Library original;
		::GetModuleFileNameA(original.Module(), szOriginal, MAX_PATH);
	}
	ASSERT_TRUE(::CopyFileA(szOriginal, szCopy, FALSE));
	{
		// The copy lives in its own scope because Windows does not delete a DLL file while it is
		// loaded; the destructor has to run before DeleteFileA.
		Library copy(szCopy);
		ASSERT_NE(nullptr, copy.Module());
		MessageBoxCatcher catcher;
		EXPECT_EQ(0, copy.Open(16));
		ASSERT_EQ(1u, catcher.Boxes().size());
		EXPECT_EQ(L"QVRCardCopy", catcher.Boxes()[0].strCaption);
	}
	::DeleteFileA(szCopy);
}

// The library-wide I/O base, seen through an exported accessor called with a
// bridge index that has no base of its own.
TEST_F(ModuleTest, IoBaseFollowsTheLatestBaseFetch)
{
	Library library;
	EXPECT_EQ(Call(CH367SIM_READ_IO, 9, 17, 0, FALSE), library.ReadThroughAccessor(9, 17))
		<< "before any open the bare offset is the address";

	// Only reads of register 3 fail, so the open gets past its base fetch before it gives up. The
	// base it fetched is expected to stay: index 9, offset 17 now reads at card 5's base plus 17.
	CH367Sim_FailRegister(5, 3, TRUE, FALSE);
	EXPECT_EQ(0, library.Open(5)) << "fails behind its base fetch";
	EXPECT_EQ(CH367Sim_GetIoBase(5) + 17, library.ReadThroughAccessor(9, 17).address);

	CH367Sim_FailBaseFetch(6, TRUE);
	MessageBoxCatcher catcher;
	EXPECT_EQ(0, library.Open(6));
	EXPECT_EQ(CH367Sim_GetIoBase(5) + 17, library.ReadThroughAccessor(9, 17).address)
		<< "a failed base fetch leaves the base as it was";

	const DeviceHandle hDevice = library.Open(2);
	EXPECT_EQ(CH367Sim_GetIoBase(2) + 17, library.ReadThroughAccessor(9, 17).address);
	EXPECT_EQ(1, library.Close(hDevice));
	EXPECT_EQ(CH367Sim_GetIoBase(2) + 17, library.ReadThroughAccessor(9, 17).address) << "close leaves it";
}

// One loaded copy issues 1000 to 2147483647; after that an open fails cleanly.
TEST_F(ModuleTest, HandleNumbersRunOutCleanly)
{
	Library library;
	int* pnNextHandle = static_cast<int*>(FindSymbol(library.Module(), "g_nNextHandle"));
	ASSERT_NE(nullptr, pnNextHandle) << "the library's symbol table names its handle counter";
	ASSERT_EQ(1000, *pnNextHandle);
	*pnNextHandle = INT_MAX - 1;

	const DeviceHandle hLast = DeviceHandle(INT_MAX);
	EXPECT_EQ(hLast - 1, library.Open(0));
	EXPECT_EQ(hLast, library.Open(1));

	CH367Sim_ClearLog();
	MessageBoxCatcher catcher;
	// The second round shows that a refused open does not move the counter on, for instance round
	// to a negative or small number.
	for (int i = 0; i < 2; i++)
	{
		BoardType nBoardType = 77;
		EXPECT_EQ(0, library.Open(2, &nBoardType));
		EXPECT_EQ(77, nBoardType);
	}
	EXPECT_TRUE(LoggedCalls().empty()) << "no card is touched once the numbers have run out";
	EXPECT_TRUE(catcher.Boxes().empty());
	EXPECT_FALSE(CH367Sim_IsOpen(2));

	// Running out affects new opens only: both handles issued last still work, the greatest int
	// included.
	EXPECT_EQ(1, library.Connected(hLast - 1));
	EXPECT_EQ(1, library.Connected(hLast));
	EXPECT_EQ(1, library.Close(hLast));
	EXPECT_EQ(0, library.Open(3)) << "a closed number is not issued again";
}
