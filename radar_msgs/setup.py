# Installs the Python classes of the radar message types (radar_msgs.msg)
# into the devel and install spaces; catkin_python_setup() runs it.
from setuptools import setup

from catkin_pkg.python_setup import generate_distutils_setup

setup(**generate_distutils_setup(packages=["radar_msgs", "radar_msgs.msg"], package_dir={"": "src"}))
