# The folders the game is made of, for the desktop build and the web build alike: each is seen by
# game code as "folder/x.h", and its .cpp files make the game.
set(RAGFLIP_GAME_FOLDERS state hero level menu ui scenery tutorial services ghost replay)
