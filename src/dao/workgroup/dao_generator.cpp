#include "dao/workgroup/dao_generator.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "tk/files/tk_file_system.h"
#include "tk/files/tk_temp_files.h"
#include "tk/tk_exception.h"
#include "tk/tk_trace_log.h"

namespace {

constexpr int name_limit = 65536;

std::string numbered_name(const std::string& folder, int number) {
    char name[16];
    std::snprintf(name, sizeof name, "/~tmp%04d", number);
    return folder + name;
}

// The name is predictable and the folder may be shared, so the file is made only if it
// does not exist yet: an existing file or a link planted under the name is never written
// through.
int create_exclusively(const std::string& name) {
    int fd;
    do {
        fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

void write_all(int fd, const std::uint8_t* bytes, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            throw tk_exception_ex();
        }
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

dao_generator::dao_generator() {
    TK_TRACE(2, "dao_generator::ctor");
}

dao_generator::~dao_generator() {
    TK_TRACE(2, "dao_generator::dtor");
    if (generated_) {
        ::unlink((name_ + ".ldb").c_str());
        ::unlink(name_.c_str());
        tk_forget_on_signal(name_);
    }
    name_.clear();
}

std::string dao_generator::gen_name() {
    TK_TRACE(1, "dao_generator::gen_name");
    const std::string folder = tk_temp_folder();
    for (int i = 0; i < name_limit; ++i) {
        std::string name = numbered_name(folder, i);
        if (!tk_is_file_exist(name, 0)) {
            return name;
        }
    }
    throw tk_mail_assertion("dao_gen", __LINE__);
}

void dao_generator::do_generate(std::size_t size, const std::uint8_t* bytes) {
    TK_TRACE(2, "dao_generator::do_generate");
    if (bytes == nullptr || generated_) {
        throw tk_mail_assertion("dao_gen", __LINE__);
    }
    // A name that was free when it was tested may be taken by the time the file is made
    // (or be a file this process cannot read): the next free one is tried then.
    const std::string folder = tk_temp_folder();
    for (int i = 0; i < name_limit; ++i) {
        std::string name = numbered_name(folder, i);
        if (tk_is_file_exist(name, 0)) {
            continue;
        }
        TK_TRACE(2, "GOT GENERATED NAME: %s", name.c_str());
        const int fd = create_exclusively(name);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            throw tk_exception_ex();
        }
        name_ = std::move(name);
        generated_ = true;
        tk_remove_on_signal(name_);
        try {
            write_all(fd, bytes, size);
        } catch (...) {
            ::close(fd);
            throw;
        }
        if (::close(fd) != 0) {
            throw tk_exception_ex();
        }
        return;
    }
    throw tk_mail_assertion("dao_gen", __LINE__);
}
