/*
 * Turns install choices and paths into PowerShell text; nothing is written to disk or run here.
 * build_post_install_script passes each path through powershell_single_quoted_body and sets the
 * result between apostrophes, one statement line after another. post_install_script_file_bytes
 * then makes file content of the finished text, and post_install_script_name supplies a name for
 * it. No state is kept between calls.
 */
#include "setup/post_install_script.h"

#include <algorithm>
#include <initializer_list>

#include "base/product.h"
#include "base/text.h"

namespace tessarine {

namespace {

// Appends the concatenation of `parts` and a line feed.
void append_line(std::string& out, std::initializer_list<std::string_view> parts) {
    for (std::string_view part : parts) out.append(part);
    out.push_back('\n');
}

// Appends one shortcut line, clause by clause. `extra` follows the TargetPath clause; it is empty
// or a complete " $x.Arguments = '...';" clause.
void append_shortcut_line(std::string& out, std::string_view var, std::string_view shortcut,
                          const std::string& program, const std::string& icon,
                          const std::string& dir, std::string_view extra) {
    // `var` carries its own dollar sign, as in "$d". All clauses share one line, so each needs its
    // semicolon, and Save() stands last because it stores the properties set before it.
    out.append(var).append(" = $ws.CreateShortcut('").append(shortcut).append("'); ");
    out.append(var).append(".TargetPath = '").append(program).append("';").append(extra);
    out.append(" ").append(var).append(".IconLocation = '").append(icon).append("'; ");
    out.append(var).append(".WorkingDirectory = '").append(dir).append("'; ");
    out.append(var).append(".Save()\n");
}

}  // namespace

std::string powershell_single_quoted_body(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Equality works on plain char, but the range test below needs its unsigned casts: where
        // char is signed, 0x98 would be negative.
        const char c = text[i];
        if (c == '\'') {
            out.append("''");
            continue;
        }
        // U+2018..U+201B are E2 80 98..9B in UTF-8. E2 is always a lead byte, so matching the three
        // bytes never splits another character.
        if (c == '\xE2' && i + 2 < text.size() && text[i + 1] == '\x80' &&
            static_cast<unsigned char>(text[i + 2]) >= 0x98 &&
            static_cast<unsigned char>(text[i + 2]) <= 0x9B) {
            // The view points into `text`, not `out`, so growth of `out` between the two appends
            // cannot invalidate it.
            const std::string_view quote = text.substr(i, 3);
            out.append(quote);
            out.append(quote);
            // Two here plus the loop's own step pass all three bytes.
            i += 2;
            continue;
        }
        out.push_back(c);
    }
    return out;
}

std::string post_install_script_name(std::uint32_t process_id, std::uint64_t unique) {
    // The dash between the numbers keeps pairs apart: 1 and 0x12 give "1-12", while 0x11 and 2
    // give "11-2".
    return std::string(product::kPostInstallScriptPrefix.text()) + "-" + hex_digits(process_id) +
           "-" + hex_digits(unique) + std::string(product::kPostInstallScriptExtension.text());
}

std::uint64_t estimated_size_kib(std::optional<std::uint64_t> file_size) {
    if (!file_size) return 10000;
    // The type is spelled out because the literal 1 is an int. 500 / 1024 gives 0, which is raised
    // to 1.
    return std::max<std::uint64_t>(*file_size / 1024, 1);
}

std::string build_post_install_script(const PostInstallScriptInputs& in) {
    // Doubled once here and reused below; a second pass would leave extra quotes in the path.
    const std::string program = powershell_single_quoted_body(in.installed_program.text());
    const std::string icon = powershell_single_quoted_body(in.icon_file.text());
    const std::string dir = powershell_single_quoted_body(in.install_dir.text());
    const std::string size = std::to_string(in.estimated_size);

    std::string s;
    // Comes first because the shortcut lines call $ws; it is written even when both shortcuts are
    // off.
    append_line(s, {"$ws = New-Object -ComObject WScript.Shell"});
    if (in.desktop) {
        append_shortcut_line(s, "$d", powershell_single_quoted_body(in.desktop_shortcut.text()), program,
                             icon, dir, "");
    }
    if (in.start_menu) {
        append_shortcut_line(s, "$s", powershell_single_quoted_body(in.start_menu_shortcut.text()),
                             program, icon, dir, "");
        // Starts the same program as the other shortcuts; only the argument differs. The clause
        // opens with a space because it directly follows a semicolon.
        append_shortcut_line(
            s, "$u", powershell_single_quoted_body(in.uninstall_shortcut.text()), program, icon, dir,
            std::string(" $u.Arguments = '").append(product::kUninstallOption.text()).append("';"));
    }

    const std::string_view set = "Set-ItemProperty -Path $reg -Name ";
    append_line(s, {"$reg = 'HKCU:\\", product::kUninstallKey.text(), "'"});
    // The key must exist before values can be set on it. -Force replaces an existing key with an
    // empty one, so a date to keep has to be in `install_date` before the script runs.
    append_line(s, {"New-Item -Path $reg -Force | Out-Null"});
    append_line(s, {set, "'DisplayName' -Value '", product::kName.text(), "'"});
    append_line(s, {set, "'DisplayVersion' -Value '", in.version, "'"});
    append_line(s, {set, "'Publisher' -Value '", product::kPublisher.text(), "'"});
    append_line(s, {set, "'DisplayIcon' -Value '", icon, "'"});
    append_line(s, {set, "'InstallLocation' -Value '", dir, "'"});
    if (in.install_date.empty()) {
        // The parentheses make PowerShell run Get-Date and store its result; between apostrophes
        // the command would be stored as text.
        append_line(s, {set, "'InstallDate' -Value (Get-Date -Format 'yyyyMMdd')"});
    } else {
        append_line(s, {set, "'InstallDate' -Value '", in.install_date, "'"});
    }
    append_line(s, {set, "'EstimatedSize' -Value ", size, " -Type DWord"});
    append_line(s, {set, "'URLInfoAbout' -Value '", in.web_address, "'"});
    append_line(s, {set, "'HelpLink' -Value '", in.web_address, "/docs/'"});
    // The double quotes belong to the stored value and hold a path with spaces together; the
    // apostrophes around them end at PowerShell.
    append_line(s, {set, "'UninstallString' -Value '\"", program, "\" ",
                    product::kUninstallOption.text(), "'"});
    append_line(s, {set, "'QuietUninstallString' -Value '\"", program, "\" ",
                    product::kUninstallOption.text(), " ", product::kKeepBoardsOption.text(), "'"});
    append_line(s, {set, "'NoModify' -Value 1 -Type DWord"});
    append_line(s, {set, "'NoRepair' -Value 1 -Type DWord"});
    append_line(s, {"$extKey = 'HKCU:\\", product::kFileTypeKey.text(), "'"});
    append_line(s, {"New-Item -Path $extKey -Force | Out-Null"});
    append_line(s, {"Set-ItemProperty -Path $extKey -Name '(Default)' -Value '",
                    product::kFileClass.text(), "'"});
    append_line(s, {"$progKey = 'HKCU:\\", product::kFileClassKey.text(), "'"});
    // The parent key comes before its subkeys: -Force would empty it again if this ran after them.
    append_line(s, {"New-Item -Path $progKey -Force | Out-Null"});
    append_line(s, {"Set-ItemProperty -Path $progKey -Name '(Default)' -Value '",
                    product::kFileClassName.text(), "'"});
    append_line(s, {"$icoKey = 'HKCU:\\", product::kFileClassKey.text(), "\\DefaultIcon'"});
    append_line(s, {"New-Item -Path $icoKey -Force | Out-Null"});
    append_line(s, {"Set-ItemProperty -Path $icoKey -Name '(Default)' -Value '\"", icon, "\",0'"});
    append_line(s,
                {"$cmdKey = 'HKCU:\\", product::kFileClassKey.text(), "\\shell\\open\\command'"});
    append_line(s, {"New-Item -Path $cmdKey -Force | Out-Null"});
    // The shell puts the opened file's path in place of %1; the quotes keep a path with spaces one
    // argument.
    append_line(
        s, {"Set-ItemProperty -Path $cmdKey -Name '(Default)' -Value '\"", program, "\" \"%1\"'"});
    // Runs after the file type's icon is registered; a failure to start is not reported.
    append_line(s, {"Start-Process -FilePath 'ie4uinit.exe' -ArgumentList '-show' -WindowStyle "
                    "Hidden -ErrorAction SilentlyContinue"});
    return s;
}

std::string post_install_script_file_bytes(std::string_view script) {
    // Added without a check, so `script` must not already begin with the mark.
    std::string bytes = "\xEF\xBB\xBF";
    bytes.append(script);
    return bytes;
}

}  // namespace tessarine
