echo Updating the file base of the sample board
