/*
 * Works out how wide help text may be and supplies a CLI11 formatter that keeps to it. OutputWidth
 * finds the width, and HelpFormatter takes any width the caller gives it and fixes it in the
 * formatter for its lifetime. Text that spans the page is wrapped at the full width, while
 * descriptions beside the first column get only what that column leaves.
 */
#include "cadcfg/HelpFormat.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include <CLI/CLI.hpp>

#include <cadxmlcfg/tools/Wrap.h>

namespace cadcfg {

using cadxmlcfg::tools::Wrap;

namespace {

constexpr std::size_t kNarrowest = 40;

class WrappingFormatter : public CLI::Formatter {
  public:
    explicit WrappingFormatter(std::size_t width) : m_width(width) {
        // A third of the width, held between 16 and 30: width 40 gives 13, raised to 16; 80 gives
        // 26; 120 gives 40, cut to 30.
        column_width(std::clamp<std::size_t>(width / 3, 16, 30));
    }

    std::string make_description(const CLI::App* app) const override {
        return Wrap(CLI::Formatter::make_description(app), m_width);
    }
    std::string make_usage(const CLI::App* app, std::string name) const override {
        return Wrap(CLI::Formatter::make_usage(app, std::move(name)), m_width);
    }
    std::string make_footer(const CLI::App* app) const override {
        return Wrap(CLI::Formatter::make_footer(app), m_width);
    }
    std::string make_option_desc(const CLI::Option* option) const override {
        return Wrap(CLI::Formatter::make_option_desc(option), Right());
    }
    std::string make_subcommand(const CLI::App* sub) const override {
        std::stringstream out;
        CLI::detail::format_help(out, sub->get_display_name(true),
                                 Wrap(sub->get_description(), Right()), column_width_);
        return out.str();
    }

  private:
    // The width of the descriptions beside the first column.
    std::size_t Right() const { return m_width > column_width_ ? m_width - column_width_ : 1; }

    std::size_t m_width;
};

}  // namespace

std::size_t OutputWidth() {
    std::size_t width = 0;
    struct winsize size {};
    if (::isatty(STDOUT_FILENO) && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0)
        width = size.ws_col;
    // Still 0 when output is no terminal, the ioctl failed, or the terminal reported 0 columns.
    if (width == 0) {
        const char* columns = std::getenv("COLUMNS");
        char* end = nullptr;
        const long value = columns ? std::strtol(columns, &end, 10) : 0;
        // The whole text must be a number: "120" passes, while "120x" stops at the x and is
        // refused. The null test comes first because end is set only when strtol ran.
        if (columns && *columns && *end == '\0' && value > 0 && value < 100000)
            width = static_cast<std::size_t>(value);
    }
    if (width == 0) width = 80;
    return std::max(width, kNarrowest);
}

std::shared_ptr<CLI::Formatter> HelpFormatter(std::size_t width) {
    return std::make_shared<WrappingFormatter>(width);
}

}  // namespace cadcfg
