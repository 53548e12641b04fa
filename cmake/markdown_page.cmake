# Writes one Markdown page as a standalone HTML page.
#   cmake -DCMARK=cmark -DINPUT=page.md -DOUTPUT=page.html -P markdown_page.cmake
# cmark renders the body; links to the other pages (name.md) point at their HTML
# (name.html); the first heading is the page's title.
execute_process(COMMAND ${CMARK} ${INPUT} OUTPUT_VARIABLE body RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmark could not read ${INPUT}")
endif()
string(REGEX REPLACE "href=\"([A-Za-z0-9_-]+)\\.md\"" "href=\"\\1.html\"" body "${body}")
set(title "Lumivane")
if(body MATCHES "<h1>([^<]*)</h1>")
    set(title "${CMAKE_MATCH_1}")
endif()
file(WRITE "${OUTPUT}" "<!DOCTYPE html>
<html lang=\"en\">
<head>
<meta charset=\"utf-8\">
<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">
<title>${title}</title>
<style>
body { max-width: 46em; margin: 2em auto; padding: 0 1em; font-family: sans-serif; line-height: 1.5; }
code, pre { font-family: monospace; background: #f2f2f2; }
pre { padding: 0.6em; overflow-x: auto; }
table { border-collapse: collapse; }
td, th { border: 1px solid #ccc; padding: 0.2em 0.5em; vertical-align: top; }
img { max-width: 100%; }
</style>
</head>
<body>
${body}</body>
</html>
")
