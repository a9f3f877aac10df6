#pragma once

#include <QList>

// A machine under load, as the test makes it for its own time: busy
// processes that only spin, perProcessor for each processor the test may
// run on. They end with the object, or with the test program however that
// ends.
class CpuLoad
{
public:
    explicit CpuLoad(int perProcessor);
    ~CpuLoad();
    CpuLoad(const CpuLoad &) = delete;
    CpuLoad &operator=(const CpuLoad &) = delete;

    int processes() const { return int(m_pids.size()); }

private:
    QList<int> m_pids;
};
