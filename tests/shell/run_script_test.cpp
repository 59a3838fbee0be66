// scripts/run.sh as a user runs it, with the package check, CMake and the
// application replaced by stand-ins that only say they ran: without a
// display it builds, then says in one line how to run it on a virtual X
// server and ends with an error, instead of starting Qt into an abort.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

constexpr int script_wait_ms = 60000;

// A stand-in command at `path` that appends its name and arguments to the
// file $STAND_IN_LOG and prints `output`.
bool write_stand_in(const QString &path, const QString &output)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QStringLiteral("#!/bin/sh\necho \"$(basename \"$0\") $*\" >> \"$STAND_IN_LOG\"\nprintf '%1'\n")
                   .arg(output)
                   .toUtf8());
    file.close();
    return file.setPermissions(file.permissions() | QFile::ExeOwner);
}

struct run_case {
    const char *name;
    const char *variable; // set to `value`; nullptr: no display variable
    const char *value;
    bool started;
};

class run_script : public ::testing::TestWithParam<run_case>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch.isValid());
        ASSERT_TRUE(QDir().mkpath(scratch.filePath("bin")));
        ASSERT_TRUE(QDir().mkpath(scratch.filePath("build/shell")));
        ASSERT_TRUE(write_stand_in(scratch.filePath("bin/cmake"), QString()));
        ASSERT_TRUE(write_stand_in(scratch.filePath("bin/dpkg-query"), QStringLiteral("install ok installed")));
        ASSERT_TRUE(write_stand_in(scratch.filePath("build/shell/lockin_console"), QString()));
    }

    QString log() const
    {
        QFile file(scratch.filePath("log"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir scratch;
};

TEST_P(run_script, starts_the_application_only_with_a_display)
{
    const run_case &c = GetParam();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    if (c.variable)
        environment.insert(QString::fromLatin1(c.variable), QString::fromLatin1(c.value));
    environment.insert(QStringLiteral("PATH"), scratch.filePath("bin") + ':' + environment.value("PATH"));
    environment.insert(QStringLiteral("BUILD_DIR"), scratch.filePath("build"));
    environment.insert(QStringLiteral("STAND_IN_LOG"), scratch.filePath("log"));

    QProcess script;
    script.setProcessEnvironment(environment);
    script.start(QStringLiteral("bash"), {QStringLiteral(LOCKIN_SOURCE_DIR "/scripts/run.sh"), QStringLiteral("-x")});
    ASSERT_TRUE(script.waitForFinished(script_wait_ms));
    const QString errors = QString::fromUtf8(script.readAllStandardError());

    // The build runs either way: the next try finds it done.
    EXPECT_TRUE(log().contains(QStringLiteral("cmake --build ") + scratch.filePath("build"))) << log().toStdString();
    EXPECT_EQ(log().contains(QStringLiteral("lockin_console -x")), c.started) << log().toStdString();
    if (c.started) {
        EXPECT_EQ(script.exitCode(), 0);
        EXPECT_EQ(errors, QString());
        return;
    }
    EXPECT_NE(script.exitCode(), 0);
    EXPECT_EQ(errors.count('\n'), 1) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("xvfb-run -a -s \"-screen 0 1600x1000x24\" bash scripts/run.sh\n")))
        << errors.toStdString();
}

const run_case run_cases[] = {
    {"no_display", nullptr, nullptr, false},
    {"empty_display", "DISPLAY", "", false},
    {"x_display", "DISPLAY", ":99", true},
    {"wayland_display", "WAYLAND_DISPLAY", "wayland-0", true},
    {"platform_chosen", "QT_QPA_PLATFORM", "offscreen", true},
};

INSTANTIATE_TEST_SUITE_P(cases, run_script, ::testing::ValuesIn(run_cases),
                         [](const ::testing::TestParamInfo<run_case> &info) { return info.param.name; });

} // namespace
