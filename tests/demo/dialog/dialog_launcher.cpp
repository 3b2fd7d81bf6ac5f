// dialog_launcher.cpp - runs the dialog scenarios of the agent, each in a fresh
// process of the real program (build/dialog/QVRDeviceSample.exe), and the cases of
// the program's start that need no agent: without the card access library, and
// a renamed copy. (That the program binds its 18 functions of the library at load
// time shows in its import table. Windows' loader refuses to start it when the
// library lacks one of them; Wine's binds the missing one to a stub and starts it,
// so that case cannot be shown here.)
//
// The scenarios are learnt from the program itself (a run with
// --gtest_list_tests) and registered as tests of the same names. Each run must
// pass its scenario, end by itself and exit with code 0.
#include <windows.h>

#include <gtest/gtest.h>

#include <stdio.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const wchar_t PROGRAM[] = L"QVRDeviceSample.exe";
const wchar_t LIBRARY[] = L"QVRDevice_x64D.dll";
const wchar_t STAND_IN[] = L"CH367DLL64.dll";
const wchar_t SIMULATOR[] = L"CH367Sim.dll";
const DWORD SCENARIO_TIMEOUT = 30000; // one scenario's process
const DWORD START_TIMEOUT = 10000;    // a program that should not start
const int START_ATTEMPTS = 3;
const DWORD EXIT_DLL_NOT_FOUND = 0xC0000135;        // STATUS_DLL_NOT_FOUND

/////////////////////////////////////////////////////////////////////////////
// Folders and files

std::wstring FullPath(const std::wstring& strPath)
{
	wchar_t szFull[MAX_PATH] = L"";
	::GetFullPathNameW(strPath.c_str(), MAX_PATH, szFull, NULL);
	return szFull;
}

// build/bin/, where this launcher and the plain stand-in lie.
std::wstring BinFolder()
{
	wchar_t szPath[MAX_PATH] = L"";
	::GetModuleFileNameW(NULL, szPath, MAX_PATH);
	std::wstring strPath(szPath);
	return strPath.substr(0, strPath.find_last_of(L"\\/") + 1);
}

// build/dialog/: the program, the library and the simulator beside the stand-in
// that carries the agent.
std::wstring DialogFolder()
{
	return FullPath(BinFolder() + L"..\\dialog\\");
}

// build/dialog-runs/NAME/: reports and the folders of the start cases.
std::wstring RunsFolder(const std::wstring& strName = L"")
{
	std::wstring strFolder = FullPath(BinFolder() + L"..\\dialog-runs\\");
	::CreateDirectoryW(strFolder.c_str(), NULL);
	if (!strName.empty())
	{
		strFolder += strName + L"\\";
		::CreateDirectoryW(strFolder.c_str(), NULL);
	}
	return strFolder;
}

std::wstring Wide(const std::string& str)
{
	return std::wstring(str.begin(), str.end()); // ASCII names only
}

std::string ReadFile(const std::wstring& strPath)
{
	std::ifstream file(strPath.c_str(), std::ios::binary);
	std::ostringstream content;
	content << file.rdbuf();
	return content.str();
}

bool Copy(const std::wstring& strFrom, const std::wstring& strTo)
{
	if (!::CopyFileW(strFrom.c_str(), strTo.c_str(), FALSE))
	{
		ADD_FAILURE() << "cannot copy " << testing::PrintToString(strFrom) << " (error " << ::GetLastError() << ")";
		return false;
	}
	return true;
}

/////////////////////////////////////////////////////////////////////////////
// Running the program

struct ProgramRun
{
	bool bStarted = false;
	DWORD dwStartError = 0;    // why it did not start
	int nStartAttempts = 0;
	bool bEnded = false;       // ended by itself, within the time allowed
	DWORD dwExitCode = 0;
	bool bWindowSeen = false;  // a top-level window of the process appeared
	std::string strReport;     // the agent's report, when one was asked for
};

struct WindowSearch
{
	DWORD dwProcess;
	bool bFound;
};

BOOL CALLBACK FindProcessWindow(HWND hWnd, LPARAM lParam)
{
	WindowSearch* pSearch = reinterpret_cast<WindowSearch*>(lParam);
	DWORD dwProcess = 0;
	::GetWindowThreadProcessId(hWnd, &dwProcess);
	if (dwProcess == pSearch->dwProcess && ::IsWindowVisible(hWnd))
	{
		pSearch->bFound = true;
		return FALSE;
	}
	return TRUE;
}

// Runs the program strExe with these variables in its environment, in its own
// folder; ends it when it outlives dwTimeout, or at once when it shows a window
// and bStopAtWindow.
ProgramRun RunProgram(const std::wstring& strExe, const std::vector<std::pair<std::wstring, std::wstring>>& environment,
                      DWORD dwTimeout, bool bStopAtWindow)
{
	ProgramRun run;
	for (const auto& variable : environment)
		::SetEnvironmentVariableW(variable.first.c_str(), variable.second.c_str());
	const std::wstring strFolder = strExe.substr(0, strExe.find_last_of(L'\\') + 1);
	std::wstring strCommandLine = L"\"" + strExe + L"\"";
	STARTUPINFOW si = {};
	si.cb = sizeof(si);
	PROCESS_INFORMATION pi = {};
	// Wine now and then refuses to create a process while the previous one of the
	// same program is still going away; the start is tried again after a moment.
	while (!run.bStarted && run.nStartAttempts < START_ATTEMPTS)
	{
		if (run.nStartAttempts++ > 0)
			::Sleep(500);
		run.bStarted = ::CreateProcessW(strExe.c_str(), &strCommandLine[0], NULL, NULL, FALSE, 0, NULL,
		                                strFolder.c_str(), &si, &pi) != FALSE;
		if (!run.bStarted)
			run.dwStartError = ::GetLastError();
	}
	for (const auto& variable : environment)
		::SetEnvironmentVariableW(variable.first.c_str(), NULL);
	if (!run.bStarted)
		return run;

	const DWORD dwStart = ::GetTickCount();
	for (;;)
	{
		if (::WaitForSingleObject(pi.hProcess, 20) == WAIT_OBJECT_0)
		{
			run.bEnded = true;
			break;
		}
		WindowSearch search = { pi.dwProcessId, false };
		::EnumWindows(FindProcessWindow, reinterpret_cast<LPARAM>(&search));
		run.bWindowSeen = run.bWindowSeen || search.bFound;
		if ((bStopAtWindow && run.bWindowSeen) || ::GetTickCount() - dwStart > dwTimeout)
		{
			::TerminateProcess(pi.hProcess, 1);
			::WaitForSingleObject(pi.hProcess, 5000);
			break;
		}
	}
	::GetExitCodeProcess(pi.hProcess, &run.dwExitCode);
	::CloseHandle(pi.hThread);
	::CloseHandle(pi.hProcess);
	return run;
}

// Runs one scenario (or, with --gtest_list_tests, lists them) in a process of strExe.
ProgramRun RunAgent(const std::wstring& strExe, const std::string& strArgs, const std::wstring& strReportName,
                    const std::vector<std::pair<std::wstring, std::wstring>>& extra = {})
{
	std::wstring strReportFile = RunsFolder();
	for (wchar_t ch : strReportName)
		strReportFile += iswalnum(ch) ? ch : L'_';
	strReportFile += L".txt";
	::DeleteFileW(strReportFile.c_str());

	std::vector<std::pair<std::wstring, std::wstring>> environment = {
		{ L"QVR_AGENT_REPORT", strReportFile }, { L"QVR_AGENT_ARGS", Wide(strArgs) } };
	environment.insert(environment.end(), extra.begin(), extra.end());
	ProgramRun run = RunProgram(strExe, environment, SCENARIO_TIMEOUT, false);
	run.strReport = ReadFile(strReportFile);
	return run;
}

// The agent's last line: "QVR_AGENT_RESULT <code> <tests run>".
bool AgentResult(const std::string& strReport, int* pnCode, int* pnRun)
{
	const size_t nAt = strReport.rfind("QVR_AGENT_RESULT ");
	return nAt != std::string::npos && sscanf(strReport.c_str() + nAt, "QVR_AGENT_RESULT %d %d", pnCode, pnRun) == 2;
}

// One scenario in a fresh process: it passes, the program ends by itself, exit code 0.
void ExpectScenarioPasses(const std::wstring& strExe, const std::string& strScenario,
                          const std::vector<std::pair<std::wstring, std::wstring>>& extra = {})
{
	const ProgramRun run = RunAgent(strExe, "--gtest_filter=" + strScenario, Wide(strScenario), extra);
	std::cout << "---- report of " << strScenario << " ----\n" << run.strReport << "---- end of report ----\n";
	ASSERT_TRUE(run.bStarted) << "cannot start " << testing::PrintToString(strExe) << " (error " << run.dwStartError << ")";
	if (run.nStartAttempts > 1)
		std::cout << "(started at attempt " << run.nStartAttempts << "; error " << run.dwStartError << " before)\n";
	EXPECT_TRUE(run.bEnded) << "the program did not end by itself within " << SCENARIO_TIMEOUT << " ms";
	EXPECT_EQ(0u, run.dwExitCode) << "exit code 0x" << std::hex << run.dwExitCode;
	int nCode = -1, nRun = 0;
	ASSERT_TRUE(AgentResult(run.strReport, &nCode, &nRun)) << "the agent wrote no result";
	EXPECT_EQ(1, nRun) << "the scenario " << strScenario << " did not run";
	EXPECT_EQ(0, nCode) << "the scenario failed (its report is above)";
}

/////////////////////////////////////////////////////////////////////////////
// The scenarios, learnt from the program

class ScenarioRun : public testing::Test
{
public:
	explicit ScenarioRun(std::string strScenario) : m_strScenario(std::move(strScenario)) {}

	void TestBody() override { ExpectScenarioPasses(DialogFolder() + PROGRAM, m_strScenario); }

private:
	std::string m_strScenario;
};

class ListingFailed : public testing::Test
{
public:
	explicit ListingFailed(std::string strWhy) : m_strWhy(std::move(strWhy)) {}

	void TestBody() override { FAIL() << m_strWhy; }

private:
	std::string m_strWhy;
};

// GoogleTest's listing: "Suite." lines, then "  Name" lines (with a "  # ..." comment).
std::vector<std::pair<std::string, std::string>> ParseListing(const std::string& strListing)
{
	std::vector<std::pair<std::string, std::string>> scenarios;
	std::istringstream lines(strListing);
	std::string strSuite;
	for (std::string strLine; std::getline(lines, strLine);)
	{
		if (!strLine.empty() && strLine.back() == '\r')
			strLine.pop_back();
		const size_t nComment = strLine.find("  #");
		if (nComment != std::string::npos)
			strLine.erase(nComment);
		if (strLine.rfind("QVR_AGENT_", 0) == 0 || strLine.empty())
			continue;
		if (strLine[0] != ' ' && strLine.back() == '.')
			strSuite = strLine.substr(0, strLine.size() - 1);
		else if (strLine.rfind("  ", 0) == 0 && !strSuite.empty())
			scenarios.push_back({ strSuite, strLine.substr(2) });
	}
	return scenarios;
}

void RegisterScenarios()
{
	const ProgramRun run = RunAgent(DialogFolder() + PROGRAM, "--gtest_list_tests", L"listing");
	int nCode = -1, nRun = 0;
	const auto scenarios = ParseListing(run.strReport);
	if (!run.bEnded || run.dwExitCode != 0 || !AgentResult(run.strReport, &nCode, &nRun) || nCode != 0 || scenarios.empty())
	{
		std::ostringstream why;
		why << "the program did not list its scenarios (started " << run.bStarted << ", ended " << run.bEnded
		    << ", exit code 0x" << std::hex << run.dwExitCode << "); its report:\n" << run.strReport;
		const std::string strWhy = why.str();
		testing::RegisterTest("Dialog", "ScenariosAreListed", NULL, NULL, __FILE__, __LINE__,
		                      [strWhy]() -> testing::Test* { return new ListingFailed(strWhy); });
		return;
	}
	for (const auto& scenario : scenarios)
	{
		const std::string strName = scenario.first + "." + scenario.second;
		testing::RegisterTest(scenario.first.c_str(), scenario.second.c_str(), NULL, NULL, __FILE__, __LINE__,
		                      [strName]() -> testing::Test* { return new ScenarioRun(strName); });
	}
}

/////////////////////////////////////////////////////////////////////////////
// The program's start

// A folder with the program and the plain stand-in and simulator beside it.
std::wstring StartFolder(const std::wstring& strName)
{
	const std::wstring strFolder = RunsFolder(strName);
	::DeleteFileW((strFolder + LIBRARY).c_str());
	Copy(DialogFolder() + PROGRAM, strFolder + PROGRAM);
	Copy(BinFolder() + STAND_IN, strFolder + STAND_IN);
	Copy(BinFolder() + SIMULATOR, strFolder + SIMULATOR);
	return strFolder;
}

TEST(Process, WithoutTheLibraryTheProgramDoesNotStart)
{
	const std::wstring strFolder = StartFolder(L"no-library");
	const ProgramRun run = RunProgram(strFolder + PROGRAM, {}, START_TIMEOUT, true);
	ASSERT_TRUE(run.bStarted);
	EXPECT_FALSE(run.bWindowSeen) << "the program showed a window";
	EXPECT_TRUE(run.bEnded);
	EXPECT_EQ(EXIT_DLL_NOT_FOUND, run.dwExitCode) << "exit code 0x" << std::hex << run.dwExitCode;
}

TEST(Process, ARenamedCopyCaptionsItsBoxesWithItsName)
{
	const std::wstring strFolder = RunsFolder(L"renamed");
	const std::wstring strExe = strFolder + L"LightDemo.exe";
	ASSERT_TRUE(Copy(DialogFolder() + PROGRAM, strExe));
	ASSERT_TRUE(Copy(DialogFolder() + LIBRARY, strFolder + LIBRARY));
	ASSERT_TRUE(Copy(DialogFolder() + STAND_IN, strFolder + STAND_IN));
	ASSERT_TRUE(Copy(DialogFolder() + SIMULATOR, strFolder + SIMULATOR));
	ExpectScenarioPasses(strExe, "Frame.BoxesCarryTheProgramsFileName", { { L"QVR_AGENT_APP_NAME", L"LightDemo" } });
}

} // namespace

int main(int argc, char** argv)
{
	testing::InitGoogleTest(&argc, argv);
	RegisterScenarios();
	return RUN_ALL_TESTS();
}
