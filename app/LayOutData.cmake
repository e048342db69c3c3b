# Creates the data folder the program expects beside it, leaving whatever exists alone:
# Data/Library with a master list that names no library yet, and Data/Backups. The names
# are the program's own, from engine/DataFolder.cpp, which this script cannot read.
file(MAKE_DIRECTORY ${DATA_FOLDER}/Library ${DATA_FOLDER}/Backups)
if(NOT EXISTS ${DATA_FOLDER}/Library/index.xml)
  file(WRITE ${DATA_FOLDER}/Library/index.xml
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<libraries>\n</libraries>\n")
endif()
