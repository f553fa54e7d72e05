// A timetable file as it lies on disk: its task records, their path lists, the task grid's rows
// and the next free record number.
#include "core/gbk_text.h"
#include "core/task_grid_text.h"
#include "core/timetable_parser.h"
#include "fuzz_support.h"

using namespace quorlin;

namespace {

QString startOf(int n)
{
    return QStringLiteral("<start ") + QString::number(n);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = decodeStored(fuzz::bytesOf(data, size)).text;
    int row = 0;
    for (const TimetableRecord& record : ParseTimetable(text)) {
        taskGridRow(++row, record);
        const Task& task = record.task;
        QUORLIN_REQUIRE(task.weatherRule == 0 || task.weatherRule == 1);
        for (const ListedTime& listed : record.listedTimes) {
            QUORLIN_REQUIRE(listed.seconds > 0 && task.times.contains(listed.seconds));
        }
        ParsePathList(task.paths);
        ParsePathList(task.rainPaths);
    }
    ParsePathList(text);

    // The number a new record gets is free, and every smaller one is taken.
    const int next = NextRecordNumber(text);
    QUORLIN_REQUIRE(next >= 1 && !text.contains(startOf(next)));
    for (int n = 1; n < next; ++n) {
        QUORLIN_REQUIRE(text.contains(startOf(n)));
    }
    return 0;
}
