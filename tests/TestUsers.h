#pragma once

// Ordinary users for the tests that must not run with root's rights: `nobody`,
// and two users who share a group, made for the tests where they are missing.

#include <fcntl.h>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <stdexcept>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

struct TestUser
{
    uid_t uid = ::geteuid();
    gid_t gid = ::getegid();
    std::vector<gid_t> groups;  // the supplementary groups

    // In a child process: become this user for good (root only; anyone else
    // stays who they are).
    bool Become() const
    {
        if (::geteuid() != 0 || uid == 0)
            return true;
        return ::setgroups(groups.size(), groups.data()) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0 &&
               ::setuid(0) != 0;
    }
    void Own(const std::string& path, gid_t group) const
    {
        if (::geteuid() == 0 && ::chown(path.c_str(), uid, group) != 0)
            throw std::runtime_error("cannot give " + path + " away");
    }
    void Own(const std::string& path) const { Own(path, gid); }
};

// A user without rights: `nobody` when the tests run as root, else the user
// running them.
inline TestUser Unprivileged()
{
    TestUser user;
    if (user.uid != 0)
        return user;
    const struct passwd* nobody = ::getpwnam("nobody");
    user.uid = nobody ? nobody->pw_uid : 65534;
    user.gid = nobody ? nobody->pw_gid : 65534;
    return user;
}

struct SharedGroup
{
    gid_t group;  // qbtest-games
    TestUser alice;  // qbtest-alice, in that group
    TestUser bob;  // qbtest-bob, in that group
};

namespace test_users_detail {

inline bool Run(std::vector<std::string> args)
{
    pid_t pid = ::fork();
    if (pid == 0) {
        int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 1);
        ::dup2(null, 2);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

inline std::optional<TestUser> Find(const char* name)
{
    const struct passwd* pw = ::getpwnam(name);
    if (!pw)
        return std::nullopt;
    TestUser user;
    user.uid = pw->pw_uid;
    user.gid = pw->pw_gid;
    int count = 64;
    user.groups.resize(static_cast<std::size_t>(count));
    if (::getgrouplist(name, pw->pw_gid, user.groups.data(), &count) < 0)
        return std::nullopt;
    user.groups.resize(static_cast<std::size_t>(count));
    return user;
}

inline bool InGroup(const TestUser& user, gid_t group)
{
    for (gid_t g : user.groups)
        if (g == group)
            return true;
    return false;
}

} // namespace test_users_detail

// qbtest-alice and qbtest-bob, both in the group qbtest-games, made (as root)
// where they are missing and kept for later runs. Several copies of the tests
// may run at once on one machine: one makes them while the others wait.
// Nothing, with the reason in `whyNot`, where they cannot be had.
inline std::optional<SharedGroup> SharedGroupUsers(std::string& whyNot)
{
    using namespace test_users_detail;
    if (::geteuid() != 0) {
        whyNot = "only root can make the test's users";
        return std::nullopt;
    }
    const char* lockPath = ::access("/run/lock", W_OK) == 0 ? "/run/lock/quenbrook-test-users.lock"
                                                              : "/tmp/quenbrook-test-users.lock";
    int lock = ::open(lockPath, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock < 0 || ::flock(lock, LOCK_EX) != 0) {
        whyNot = std::string("cannot lock ") + lockPath;
        return std::nullopt;
    }
    struct Unlock
    {
        int fd;
        ~Unlock() { ::close(fd); }
    } unlock{lock};

    const char* group = "qbtest-games";
    if (!::getgrnam(group))
        Run({"/usr/sbin/groupadd", "--system", group});
    const struct group* gr = ::getgrnam(group);
    if (!gr) {
        whyNot = "groupadd could not make the group qbtest-games";
        return std::nullopt;
    }
    const gid_t games = gr->gr_gid;
    std::vector<TestUser> users;
    for (const char* name : {"qbtest-alice", "qbtest-bob"}) {
        if (!Find(name))
            Run({"/usr/sbin/useradd", "--system", "--no-create-home", "--home-dir", "/nonexistent", "--shell",
                 "/usr/sbin/nologin", "--user-group", "--groups", group, name});
        std::optional<TestUser> user = Find(name);
        if (user && !InGroup(*user, games) && Run({"/usr/sbin/usermod", "--append", "--groups", group, name}))
            user = Find(name);
        if (!user || !InGroup(*user, games)) {
            whyNot = std::string("useradd could not make the user ") + name + " in the group qbtest-games";
            return std::nullopt;
        }
        users.push_back(*user);
    }
    return SharedGroup{games, users[0], users[1]};
}
