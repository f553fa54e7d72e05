#pragma once

#include "core/task.h"
#include "core/timetable_parser.h"

#include <QTime>

namespace quorlin {

// A large school's timetable: 500 tasks of 36 times each, Monday to Friday, a bell somewhere
// every few seconds of the day.
inline TaskTable bigTable()
{
    QString text;
    for (int n = 1; n <= 500; ++n) {
        QString times;
        for (int j = 0; j < 36; ++j) {
            times += QTime(7, 0).addSecs(n * 37 + j * 600).toString("HH:mm:ss") + ';';
        }
        text += QStringLiteral("<start %1>\r\n循环=1\r\n时长=0\r\n天气=0\r\n星期=0;1;1;1;1;1;0;\r\n"
                               "时间=%2\r\n名称=任务%1\r\n路径=<path>\\a.mp3<pathend>顺序<mode>\r\n"
                               "路径2=\r\n<End>\r\n")
                    .arg(n)
                    .arg(times);
    }
    return TaskTable{ParseTimetable(text)};
}

} // namespace quorlin
