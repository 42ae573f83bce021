// tests/game/MemoryWindowsTests.cpp: the memory bounds on Windows, from the machine and from the
// job object the process runs in.
#include "pictures/readers/JpegFile.h"
#include "pictures/readers/Memory.h"

#include <QTest>

#include <windows.h>

class MemoryWindowsTests : public QObject {
    Q_OBJECT

private slots:
    void machineBounds()
    {
        MEMORYSTATUSEX status{};
        status.dwLength = sizeof status;
        QVERIFY(GlobalMemoryStatusEx(&status));
        const MemoryBounds bounds = ReadMemoryBounds();
        QCOMPARE(bounds.physical, std::uint64_t(status.ullTotalPhys));
        QCOMPARE(bounds.addressSpaceLimit, std::uint64_t(status.ullTotalVirtual));
        QVERIFY(bounds.mapped > 0 && bounds.mapped < bounds.addressSpaceLimit);
        QVERIFY(bounds.resident > 0);
        // A test run is in no job of limited memory, so a quarter of the machine is the cap.
        QCOMPARE(bounds.cgroupLimit, MemoryBounds::Unlimited);
        QVERIFY(JpegMemoryCap(bounds) <= bounds.physical / 4);
    }

    // A job's limit takes the cgroup's part: the smaller of the process and job limits, against
    // what the process has committed. Last, as a process stays in the job it joins.
    void jobLimitBoundsTheCap()
    {
        const HANDLE job = CreateJobObjectW(nullptr, nullptr);
        QVERIFY(job);
        constexpr std::uint64_t MiB = 1 << 20;
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_PROCESS_MEMORY | JOB_OBJECT_LIMIT_JOB_MEMORY;
        limits.ProcessMemoryLimit = 3072 * MiB;
        limits.JobMemoryLimit = 2048 * MiB;
        QVERIFY(SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits));
        QVERIFY(AssignProcessToJobObject(job, GetCurrentProcess()));
        // Wine 8 takes a job's limits without keeping them: there the job bounds nothing, as the
        // system itself then says.
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION kept{};
        QVERIFY(QueryInformationJobObject(job, JobObjectExtendedLimitInformation, &kept, sizeof kept, nullptr));
        const bool keptLimits = kept.BasicLimitInformation.LimitFlags != 0;
        const MemoryBounds bounds = ReadMemoryBounds();
        if (!keptLimits) {
            QCOMPARE(bounds.cgroupLimit, MemoryBounds::Unlimited);
            return;
        }
        QCOMPARE(bounds.cgroupLimit, 2048 * MiB);
        QVERIFY(bounds.resident > 0 && bounds.resident < 2048 * MiB);
        QVERIFY(JpegMemoryCap(bounds) <= 2048 * MiB - bounds.resident);
    }
};

QTEST_APPLESS_MAIN(MemoryWindowsTests)
#include "MemoryWindowsTests.moc"
