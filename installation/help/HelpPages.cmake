# Writes one help set's pages from its table (cmake -P, at build time):
#
#   cmake -DTABLE=<set>.txt -DOUTPUT=<folder> -P HelpPages.cmake
#
# The table's blocks each start with a line "= <topics> | <title>": the topics are context ids,
# ranges ("701-713") and "contents", separated by commas. The lines below a block's head are its
# text: one paragraph a line, "- " a list item. A line "! lang <code>" sets the pages' language,
# "! back <text>" the link back to the contents. Lines that begin with '#' are comments.
#
# The folder gets index.html (the contents: the "contents" block and a link to every other
# block) and <topic>.html for every topic of every block; a topic in several blocks shows them
# all. Text is escaped for HTML.

cmake_minimum_required(VERSION 3.25)

function(escape out text)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  string(REPLACE "\"" "&quot;" text "${text}")
  string(REPLACE "@SEMICOLON@" "&#59;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

file(READ "${TABLE}" content)
# A ';' would split CMake's list of lines: it travels as a mark and is written as a reference.
string(REPLACE ";" "@SEMICOLON@" content "${content}")
string(REPLACE "\n" ";" lines "${content}")

set(lang "zh-Hant")
set(back "目錄")
set(blocks 0)
foreach(line IN LISTS lines)
  if(line STREQUAL "" OR line MATCHES "^#")
    continue()
  elseif(line MATCHES "^! lang (.+)$")
    set(lang "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^! back (.+)$")
    set(back "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^= ([^|]+) \\| (.+)$")
    math(EXPR blocks "${blocks} + 1")
    set(block_title_${blocks} "${CMAKE_MATCH_2}")
    set(block_body_${blocks} "")
    set(block_first_${blocks} "")
    set(in_list FALSE)
    string(REPLACE "," ";" topics "${CMAKE_MATCH_1}")
    foreach(topic IN LISTS topics)
      string(STRIP "${topic}" topic)
      if(topic STREQUAL "contents")
        set(contents_block ${blocks})
        continue()
      endif()
      if(topic MATCHES "^([0-9]+)-([0-9]+)$")
        set(first ${CMAKE_MATCH_1})
        set(last ${CMAKE_MATCH_2})
      elseif(topic MATCHES "^[0-9]+$")
        set(first ${topic})
        set(last ${topic})
      else()
        message(FATAL_ERROR "${TABLE}: \"${topic}\" is no topic")
      endif()
      if(NOT block_first_${blocks})
        set(block_first_${blocks} ${first})
      endif()
      foreach(id RANGE ${first} ${last})
        list(APPEND topic_blocks_${id} ${blocks})
        list(APPEND all_topics ${id})
      endforeach()
    endforeach()
  elseif(blocks EQUAL 0)
    message(FATAL_ERROR "${TABLE}: text before the first block: ${line}")
  elseif(line MATCHES "^- (.+)$")
    escape(item "${CMAKE_MATCH_1}")
    string(APPEND block_body_${blocks} "<li>${item}</li>\n")
  else()
    escape(paragraph "${line}")
    string(APPEND block_body_${blocks} "<p>${paragraph}</p>\n")
  endif()
endforeach()
if(NOT contents_block)
  message(FATAL_ERROR "${TABLE}: no contents block")
endif()

# Paragraphs and list items as they stand: runs of items become lists.
foreach(block RANGE 1 ${blocks})
  string(REGEX REPLACE "(^|</p>\n)<li>" "\\1<ul>\n<li>" body "${block_body_${block}}")
  string(REGEX REPLACE "</li>\n(<p>|$)" "</li>\n</ul>\n\\1" body "${body}")
  set(block_body_${block} "${body}")
endforeach()

function(write_page file title body)
  escape(title "${title}")
  escape(back_text "${back}")
  file(WRITE "${OUTPUT}/${file}" "<!DOCTYPE html>
<html lang=\"${lang}\">
<head>
<meta charset=\"utf-8\">
<title>${title}</title>
<link rel=\"stylesheet\" href=\"../help.css\">
</head>
<body>
<p class=\"back\"><a href=\"index.html\">${back_text}</a></p>
${body}</body>
</html>
")
endfunction()

file(REMOVE_RECURSE "${OUTPUT}")
file(MAKE_DIRECTORY "${OUTPUT}")
escape(contents_title "${block_title_${contents_block}}")
set(index "<h1>${contents_title}</h1>\n${block_body_${contents_block}}<ul class=\"topics\">\n")
foreach(block RANGE 1 ${blocks})
  if(NOT block EQUAL contents_block AND block_first_${block})
    escape(title "${block_title_${block}}")
    string(APPEND index "<li><a href=\"${block_first_${block}}.html\">${title}</a></li>\n")
  endif()
endforeach()
string(APPEND index "</ul>\n")
write_page(index.html "${block_title_${contents_block}}" "${index}")

list(REMOVE_DUPLICATES all_topics)
foreach(id IN LISTS all_topics)
  set(body "")
  set(titles "")
  set(blocks_of_topic ${topic_blocks_${id}})
  list(REMOVE_DUPLICATES blocks_of_topic)
  foreach(block IN LISTS blocks_of_topic)
    escape(title "${block_title_${block}}")
    string(APPEND body "<h1>${title}</h1>\n${block_body_${block}}")
    list(APPEND titles "${block_title_${block}}")
  endforeach()
  list(JOIN titles " / " page_title)
  write_page(${id}.html "${page_title}" "${body}")
endforeach()
