# cadcfg.1.gz, the manual page of cadcfg: its own --help, as it stands. Run by cmake -P with
# CADCFG (the program), VERSION and OUT (the .gz to write).
execute_process(COMMAND ${CADCFG} --help OUTPUT_VARIABLE help COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\\" "\\e" help "${help}")
# A line that begins with a dot or an apostrophe is text, not a request.
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
set(file ${OUT})
string(REGEX REPLACE "\\.gz$" "" file "${file}")
file(WRITE ${file}
     ".TH CADCFG 1 \"\" \"cadcfg ${VERSION}\" \"User Commands\"\n"
     ".SH NAME\ncadcfg \\- tool for the writers of cadxmlcfg drawing standards\n"
     ".SH DESCRIPTION\n.nf\n${help}.fi\n"
     ".SH SEE ALSO\nThe format of each definition file:\n"
     ".IR /usr/share/doc/cadxmlcfg-common/format.md .\n"
     "`cadcfg SUBCOMMAND --help' tells each subcommand's arguments and options.\n")
execute_process(COMMAND gzip -9nf ${file} COMMAND_ERROR_IS_FATAL ANY)
