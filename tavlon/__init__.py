from _tavlon import *
