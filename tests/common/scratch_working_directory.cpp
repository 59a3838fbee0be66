// Linked into a test program, runs each of its tests in an empty temporary
// working directory of its own: the settings databases and the application
// log a test creates there go with it, so no test meets what another one
// left when several run in one process.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace {

class scratch_working_directory : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart(const ::testing::TestInfo &) override
    {
        directory = std::make_unique<QTemporaryDir>();
        previous = QDir::currentPath();
        if (!directory->isValid() || !QDir::setCurrent(directory->path()))
            ADD_FAILURE() << "no scratch working directory";
    }

    void OnTestEnd(const ::testing::TestInfo &) override
    {
        QDir::setCurrent(previous);
        directory.reset();
    }

private:
    std::unique_ptr<QTemporaryDir> directory;
    QString previous;
};

const bool listening = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new scratch_working_directory);
    return true;
}();

} // namespace
